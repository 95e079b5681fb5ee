// Encryption to a group: what reaches PGP in each PGPVERSION form, the message rebuilt
// with the encryption kludge, and what is left behind.
#include "groups/encrypt_to_group.h"

#include <gtest/gtest.h>

#include "groups/group_fixture.h"
#include "pgprun/recipients.h"

namespace wx {
namespace {

using test::GroupFileBytes;

const std::string kMessage = "\x01MSGID: 2:240/5 1\r\nTo: All\r\n\r\nHello team\r\n--- tear\r\n";

class EncryptToGroupTest : public test::GroupFixture {
 protected:
  EncryptToGroupTest() {
    message = dir.File("MSG00001.TXT");
    fixtures::WriteFile(message, kMessage);
    ids = WriteKeys(12);
    env.myName = "Key 1";
  }
  // The IDs on PGP's command line, as "0x" and eight digits each, after the blank that
  // follows the output file's name.
  static std::string Entries(const std::vector<uint32_t>& members) {
    std::string s = " ";
    for (uint32_t id : members) s += " 0x" + HexLong(id);
    return s;
  }
  std::string message;
  std::vector<uint32_t> ids;
};

TEST_F(EncryptToGroupTest, CommandLineInEveryForm) {
  struct Case {
    const char* version;
    bool sign;
    std::string line;
    std::string list;
  } cases[] = {
      {"2.6.2", false, " -ea WENDAX.TMP -o MSG00001.asc" + Entries({ids[1], ids[4]}), "(none)"},
      {"2.6.2", true, " -sea WENDAX.TMP -o MSG00001.asc" + Entries({ids[1], ids[4]}), "(none)"},
      // Eight digits with PGP 2.3 too, of the whole key ID.
      {"2.3", true, " -sea WENDAX.TMP -o MSG00001.asc" + Entries({ids[1], ids[4]}), "(none)"},
      {"2.6.3", false, " -ea WENDAX.TMP -o MSG00001.asc -@pgpusers.lst",
       "0x" + HexLong(ids[1]) + "\r\n0x" + HexLong(ids[4]) + "\r\n"},
      {"2.6.3ia", true, " -sea WENDAX.TMP -o MSG00001.asc -@pgpusers.lst",
       "0x" + HexLong(ids[1]) + "\r\n0x" + HexLong(ids[4]) + "\r\n"},
  };
  // Members in key list order, whatever order the group holds them in; a member twice
  // in the keyring's file order still once.
  WriteGroups({{"OTHER", {ids[0]}}, {"TEAM", {ids[4], ids[1]}}});
  for (const Case& c : cases) {
    settings.PgpVersion = c.version;
    pgp.commands.clear();
    pgp.listFiles.clear();
    fixtures::WriteFile(message, kMessage);
    EncryptToGroup(g, message, "TEAM", c.sign);
    ASSERT_EQ(pgp.commands.size(), 1u) << c.version;
    EXPECT_EQ(pgp.commands[0].Title, "Encrypt") << c.version;
    EXPECT_EQ(pgp.commands[0].Line, c.line) << c.version << " sign " << c.sign;
    EXPECT_EQ(pgp.listFiles[0], c.list) << c.version;
    EXPECT_FALSE(std::filesystem::exists(dir.File("pgpusers.lst"))) << c.version;
    EXPECT_EQ(pgp.workFiles[0], "Hello team\r\n") << c.version;
    EXPECT_TRUE(pgp.boxes.empty()) << c.version;
  }
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(EncryptToGroupTest, TheMessageIsRebuiltWithTheKludgeAndTheResultIsNotReported) {
  WriteGroups({{"TEAM", {ids[2]}}});
  for (bool kludge : {true, false}) {
    fixtures::WriteFile(message, kMessage);
    settings.EncKludge = kludge;
    pgp.waits = 0;
    EncryptToGroup(g, message, "TEAM", false);
    std::string expected = "\x01MSGID: 2:240/5 1\r\nTo: All\r\n\r\n";
    if (kludge)
      expected +=
          "\x01"
          "ENC: PGP 2.6.3ia\r\n";
    expected += pgp.output + "--- tear\r\n";
    EXPECT_EQ(fixtures::ReadFile(message), expected) << kludge;
    EXPECT_FALSE(std::filesystem::exists(dir.File("MSG00001.asc")));
    EXPECT_EQ(pgp.waits, 1);
  }
  // PGP failing: the message stays, nothing is shown but PGP's screen and the key wait.
  fixtures::WriteFile(message, kMessage);
  pgp.exitCode = 22;
  pgp.waits = 0;
  EncryptToGroup(g, message, "TEAM", true);
  EXPECT_EQ(fixtures::ReadFile(message), kMessage);
  EXPECT_TRUE(pgp.boxes.empty());
  EXPECT_EQ(pgp.waits, 1);
}

TEST_F(EncryptToGroupTest, PgpsOutputNeverLandsOnAFileTheRunDidNotMake) {
  WriteGroups({{"TEAM", {ids[2]}}});
  const std::string stranger = "someone else's file\r\n";
  fixtures::WriteFile(dir.File("MSG00001.asc"), stranger);
  EncryptToGroup(g, message, "TEAM", false);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_NE(pgp.commands[0].Line.find(" -o MSG00001_1.asc "), std::string::npos)
      << pgp.commands[0].Line;
  EXPECT_EQ(fixtures::ReadFile(dir.File("MSG00001.asc")), stranger);
  EXPECT_FALSE(std::filesystem::exists(dir.File("MSG00001_1.asc")));  // merged and removed
  EXPECT_NE(fixtures::ReadFile(message).find(pgp.output), std::string::npos);
}

TEST_F(EncryptToGroupTest, TheNinetyCharacterLimit) {
  // Ten members: the ninth entry reaches 99 characters, and the list stops there.
  std::vector<uint32_t> ten(ids.begin(), ids.begin() + 10);
  WriteGroups({{"BIG", ten}});
  EncryptToGroup(g, message, "BIG", false);
  EXPECT_EQ(pgp.boxes, std::vector<std::string>{"Too many users tagged. Using only first 9"});
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Line, " -ea WENDAX.TMP -o MSG00001.asc" +
                                      Entries(std::vector<uint32_t>(ten.begin(), ten.begin() + 9)));
  // The list file has no limit.
  settings.PgpVersion = "2.6.3";
  pgp.boxes.clear();
  fixtures::WriteFile(message, kMessage);
  EncryptToGroup(g, message, "BIG", false);
  EXPECT_TRUE(pgp.boxes.empty());
  std::string lines;
  for (uint32_t id : ten) lines += "0x" + HexLong(id) + "\r\n";
  EXPECT_EQ(pgp.listFiles[1], lines);
}

TEST_F(EncryptToGroupTest, NoMemberInTheKeyringGivesPgpNoRecipients) {
  WriteGroups({{"GONE", {0x01020304u}}, {"DUP", {ids[0]}}, {"DUP", {ids[3]}}});
  EncryptToGroup(g, message, "GONE", false);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Line, " -ea WENDAX.TMP -o MSG00001.asc ");
  // Two records of one name: the members of both.
  fixtures::WriteFile(message, kMessage);
  EncryptToGroup(g, message, "DUP", false);
  EXPECT_EQ(pgp.commands[1].Line, " -ea WENDAX.TMP -o MSG00001.asc" + Entries({ids[0], ids[3]}));
  // A pgpusers.lst of the user's is not overwritten: told, and PGP does not run.
  settings.PgpVersion = "2.6.3";
  fixtures::WriteFile(dir.File("pgpusers.lst"), "mine\r\n");
  EncryptToGroup(g, message, "DUP", false);
  EXPECT_EQ(pgp.commands.size(), 2u);
  ASSERT_EQ(pgp.boxes.size(), 1u);
  EXPECT_NE(pgp.boxes[0].find("pgpusers.lst"), std::string::npos);
  EXPECT_EQ(fixtures::ReadFile(dir.File("pgpusers.lst")), "mine\r\n");
}

}  // namespace
}  // namespace wx
