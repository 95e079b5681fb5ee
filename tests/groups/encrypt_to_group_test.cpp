// Encryption to a group: what reaches PGP in each PGPVERSION form, the message rebuilt
// with the encryption kludge, and what is left behind.
#include "groups/encrypt_to_group.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "groups/group_fixture.h"
#include "platform/tty_restore.h"
#include "pgprun/recipients.h"
#include "testutil/leftovers.h"

namespace wx {
namespace {

using test::GroupFileBytes;

const std::string Message = "\x01MSGID: 2:240/5 1\r\nTo: All\r\n\r\nHello team\r\n--- tear\r\n";

class EncryptToGroupTest : public test::GroupFixture {
 protected:
  EncryptToGroupTest() {
    message = dir.File("MSG00001.TXT");
    fixtures::WriteFile(message, Message);
    ids = WriteKeys(12);
    env.MyName = "Key 1";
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
    fixtures::WriteFile(message, Message);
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

// ENCRYPTTOSELF adds the keys holding MyName, in key list order among the members, in
// every form; without it, or without a MyName (the one blank of a CONFIG.TXT that names
// none), only the members go.
TEST_F(EncryptToGroupTest, EncryptToSelfAddsTheOwnKeys) {
  WriteGroups({{"TEAM", {ids[4], ids[1]}}});
  struct Case {
    bool toSelf;
    const char* myName;
    const char* version;
    std::vector<uint32_t> recipients;
  } cases[] = {
      {true, "Key 3", "2.6.2", {ids[1], ids[2], ids[4]}},
      {true, "Key 3", "2.6.3", {ids[1], ids[2], ids[4]}},
      {true, "Key 2", "2.6.2", {ids[1], ids[4]}},  // a member already: once
      {false, "Key 3", "2.6.2", {ids[1], ids[4]}},
      {true, " ", "2.6.2", {ids[1], ids[4]}},
      {true, "", "2.6.2", {ids[1], ids[4]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.myName) + " " + c.version + (c.toSelf ? " to self" : ""));
    settings.EncryptToSelf = c.toSelf;
    settings.PgpVersion = c.version;
    env.MyName = c.myName;
    pgp.commands.clear();
    pgp.listFiles.clear();
    fixtures::WriteFile(message, Message);
    EncryptToGroup(g, message, "TEAM", false);
    ASSERT_EQ(pgp.commands.size(), 1u);
    if (std::string(c.version) == "2.6.3") {
      std::string lines;
      for (uint32_t id : c.recipients) lines += "0x" + HexLong(id) + "\r\n";
      EXPECT_EQ(pgp.listFiles[0], lines);
    } else {
      EXPECT_EQ(pgp.commands[0].Line, " -ea WENDAX.TMP -o MSG00001.asc" + Entries(c.recipients));
    }
  }
}

// Members whose user IDs look like options, and an own key of that kind added by
// ENCRYPTTOSELF, reach PGP as key IDs only.
TEST_F(EncryptToGroupTest, UserIdsThatLookLikeOptionsGoByKeyId) {
  const uint16_t count = Load({{"-o x"}, {"-kr"}, {"--"}, {"-u me"}});
  std::vector<uint32_t> dashed;
  for (uint16_t i = 1; i <= count; ++i) dashed.push_back(list[i].KeyId);
  ClearKeyList(list, count);
  WriteGroups({{"TEAM", {dashed[2], dashed[0], dashed[1]}}});
  settings.EncryptToSelf = true;
  env.MyName = "-u me";
  EncryptToGroup(g, message, "TEAM", true);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Line, " -sea WENDAX.TMP -o MSG00001.asc" + Entries(dashed));
  const std::vector<std::string>& args = pgp.commands[0].Args;
  EXPECT_EQ(std::vector<std::string>(args.end() - 4, args.end()),
            (std::vector<std::string>{"0x" + HexLong(dashed[0]), "0x" + HexLong(dashed[1]),
                                      "0x" + HexLong(dashed[2]), "0x" + HexLong(dashed[3])}));
}

TEST_F(EncryptToGroupTest, TheMessageIsRebuiltWithTheKludgeAndTheResultIsNotReported) {
  WriteGroups({{"TEAM", {ids[2]}}});
  for (bool kludge : {true, false}) {
    fixtures::WriteFile(message, Message);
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
  fixtures::WriteFile(message, Message);
  pgp.exitCode = 22;
  pgp.waits = 0;
  EncryptToGroup(g, message, "TEAM", true);
  EXPECT_EQ(fixtures::ReadFile(message), Message);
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
  fixtures::WriteFile(message, Message);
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
  fixtures::WriteFile(message, Message);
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

// A member's key that cannot encrypt (this Debian key expired in 2022) is refused by name
// before PGP runs, as Encrypt refuses it; the message stays as it was.
TEST_F(EncryptToGroupTest, AMemberKeyThatCannotEncryptIsRefusedBeforePgp) {
  const std::string seed =
      std::string(WX_SOURCE_DIR) + "/tests/keyring/fuzz_seeds/debian-revoked-uid.gpg";
  fixtures::WriteFile(ring, fixtures::ReadFile(seed) + test::RingBytes(test::NumberedKeys(2)));
  ASSERT_EQ(ReadKeyring(ring, list, settings.PgpVersion), 3u);
  const uint32_t expired = list[1].KeyId, old = list[2].KeyId;
  ClearKeyList(list, list.Count());
  WriteGroups({{"TEAM", {old, expired}}, {"OLD", {old}}});
  EncryptToGroup(g, message, "TEAM", false);
  EXPECT_TRUE(pgp.commands.empty());
  ASSERT_EQ(pgp.boxes.size(), 1u);
  EXPECT_EQ(pgp.boxes[0],
            "Key 0x0CB9A31A (Martin Gerhard Lo...) cannot encrypt: expired on 2022/03/19");
  EXPECT_EQ(fixtures::ReadFile(message), Message);
  EXPECT_EQ(list.Count(), 0);
  // PGP 2.x keys are PGP's to judge: a group of them goes on.
  EncryptToGroup(g, message, "OLD", false);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Line, " -ea WENDAX.TMP -o MSG00001.asc" + Entries({old}));
}

// Nothing of the body outlives encryption to a group: after success, after a PGP that
// failed half-way with the plain text in its output, and when the program is ended by
// a signal while PGP runs, no file beside the message or in $TMPDIR holds a line of it,
// and nothing of the run is left.
TEST_F(EncryptToGroupTest, NothingOfTheBodyIsLeft) {
  WriteGroups({{"TEAM", {ids[2]}}});
  const std::string secret = testutil::UniqueLine("Hello team, the secret is");
  const std::string text = "\x01MSGID: 2:240/5 1\r\nTo: All\r\n\r\n" + secret + "\r\n--- tear\r\n";
  const std::set<std::string> before = testutil::Names(dir.Path().string());
  for (const char* version : {"2.6.2", "2.6.3"}) {
    settings.PgpVersion = version;
    for (const int how : {0, 1, SIGTERM, SIGHUP}) {
      fixtures::WriteFile(message, text);
      pgp.exitCode = how == 1 ? 21 : 0;
      pgp.leavesPlainText = how != 0;
      pgp.signal = how > 1 ? how : 0;
      if (how > 1) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          termios none{};
          tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
          EncryptToGroup(g, message, "TEAM", false);
          ::_exit(4);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how) << how;
        EXPECT_EQ(fixtures::ReadFile(message), text) << how;
      } else {
        EncryptToGroup(g, message, "TEAM", false);
      }
      EXPECT_EQ(testutil::FilesHolding({dir.Path().string(), testutil::TempDirectory()}, {secret},
                                       {message}),
                std::vector<std::string>{})
          << version << " " << how;
      EXPECT_EQ(testutil::Names(dir.Path().string()), before) << version << " " << how;
    }
  }
}

}  // namespace
}  // namespace wx
