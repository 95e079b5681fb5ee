/*
 * Checks the conversion of a clear-signed message file into its collared form and back, and the
 * detection of either form. Each conversion works in place: a test writes bytes to a file in a
 * temporary directory, calls the function on that path, then compares the result code and the
 * bytes now in the file. Where a test goes both ways, Uncollar reads what Collar has just written,
 * so the order of the calls matters. A message with nothing to convert must come back with its own
 * code and unchanged bytes.
 */
#include "message/collar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "testutil/temp_dir.h"
#include "message/message_fixture.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;
using test::Lines;

const std::string& K = test::Kludge;

TEST(CollarTest, CollaredFormAndBack) {
  const Lines signed_msg = {K + "MSGID: 1",
                            "To: Bob",
                            "x",
                            "-----BEGIN PGP SIGNED MESSAGE-----",
                            "",
                            "Hello",
                            "- --- dash escaped",
                            "-----BEGIN PGP SIGNATURE-----",
                            "Version: 2.6.2",
                            "",
                            "iQBVAwUB",
                            "=abcd",
                            "-----END PGP SIGNATURE-----",
                            "--- tear",
                            " * Origin: o (1:2/3)"};
  // The begin line turns into the marker, and both signature armor lines disappear. Each line
  // between them gets the kludge prefix, and the empty one becomes a bare "PGP" kludge without a
  // trailing blank. Text before the marker and after the end line stays as it is, dash escapes
  // included.
  const Lines collared = {K + "MSGID: 1",
                          "To: Bob",
                          "x",
                          ">PGP-Collar<",
                          "",
                          "Hello",
                          "- --- dash escaped",
                          K + "PGP Version: 2.6.2",
                          K + "PGP",
                          K + "PGP iQBVAwUB",
                          K + "PGP =abcd",
                          "--- tear",
                          " * Origin: o (1:2/3)"};
  TempDir dir;
  const std::string m = dir.File("MSG.TXT");
  WriteBytes(m, DosText(signed_msg));
  MessageResult r = Collar(m);
  EXPECT_EQ(r.Code, 0);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(ReadBytes(m), DosText(collared));
  EXPECT_TRUE(IsSignedMessage(m));
  r = Uncollar(m);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(ReadBytes(m), DosText(signed_msg));
  EXPECT_FALSE(testutil::Exists(dir.File("WENDAX.TMP")));
}

TEST(CollarTest, NothingToDoLeavesTheMessageByteForByte) {
  // Codes 40 and 41 are not failures: Ok() must hold for them although Code is not zero.
  struct Case {
    const char* name;
    std::string bytes;
    bool collar;  // else uncollar
    int16_t code;
  };
  // Collar refuses a collared message because its begin line is gone, and Uncollar goes by the
  // marker alone, not by the kludge lines. The input with bare LF and no final line end would show
  // a rewrite that normalised line ends.
  const Case cases[] = {
      {"encrypted message", "-----BEGIN PGP MESSAGE-----\nhE\n-----END PGP MESSAGE-----\n", true,
       40},
      {"collared message", ">PGP-Collar<\r\ntext\r\n\x01PGP iQ\r\n", true, 40},
      {"quoted begin line", "> -----BEGIN PGP SIGNED MESSAGE-----\r\n", true, 40},
      {"^APGP lines without marker", "text\n\x01PGP iQ\n\x01PGP\n", false, 41},
      {"plain text, LF only and no last line end", "a\nb", false, 41},
      {"empty", "", false, 41},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string m = dir.File("m");
    WriteBytes(m, c.bytes);
    const MessageResult r = c.collar ? Collar(m) : Uncollar(m);
    EXPECT_EQ(r.Code, c.code) << c.name;
    EXPECT_TRUE(r.Ok()) << c.name;
    EXPECT_EQ(ReadBytes(m), c.bytes) << c.name;
    EXPECT_FALSE(testutil::Exists(dir.File("WENDAX.TMP"))) << c.name;
  }
}

TEST(CollarTest, SignatureWithoutEndLineAndLineAfterTheHiddenBlock) {
  TempDir dir;
  const std::string m = dir.File("m");
  WriteBytes(m, DosText({"-----BEGIN PGP SIGNED MESSAGE-----", "t", "-----BEGIN PGP SIGNATURE-----",
                         "iQ", "", "--- tear"}));
  ASSERT_EQ(Collar(m).Code, 0);
  // With no end line the signature runs to the end of the file, so even the tear line is hidden.
  EXPECT_EQ(ReadBytes(m),
            DosText({">PGP-Collar<", "t", K + "PGP iQ", K + "PGP", K + "PGP --- tear"}));
  // A hidden block directly followed by the last line: the line stays after the end line.
  WriteBytes(m, DosText({">PGP-Collar<", "t", K + "PGP iQ", " * Origin: o"}));
  ASSERT_EQ(Uncollar(m).Code, 0);
  EXPECT_EQ(ReadBytes(m),
            DosText({"-----BEGIN PGP SIGNED MESSAGE-----", "t", "-----BEGIN PGP SIGNATURE-----",
                     "iQ", "-----END PGP SIGNATURE-----", " * Origin: o"}));
  // A hidden block at the end of the file.
  WriteBytes(m, DosText({">PGP-Collar<", "t", K + "PGP iQ"}));
  ASSERT_EQ(Uncollar(m).Code, 0);
  // No visible line follows to close the block here, so the end line has to be added when the
  // input runs out.
  EXPECT_EQ(ReadBytes(m),
            DosText({"-----BEGIN PGP SIGNED MESSAGE-----", "t", "-----BEGIN PGP SIGNATURE-----",
                     "iQ", "-----END PGP SIGNATURE-----"}));
}

// Clear-signed messages of random shape: collaring and uncollaring gives them back line
// for line.
TEST(CollarTest, RoundTripOverGeneratedMessages) {
  // The fixed seed, with plain modulo instead of a library distribution, gives the same messages
  // on every run, so a reported round number can be reproduced.
  std::mt19937 rng(1234);
  // No line here may be the signed begin line, a signature armor line, the marker or a "PGP"
  // kludge, since those would change on the way there and back.
  const Lines pool = {"",
                      "text",
                      "- --- escaped",
                      "--- tear",
                      " * Origin: x",
                      K + "MSGID: 1",
                      "To: Someone",
                      "*",
                      "... tag",
                      "> quoted",
                      "-----BEGIN PGP MESSAGE-----",
                      std::string(300, 'w'),
                      "a\tb"};
  // Appends 0 to max lines; the count is drawn once, before the loop.
  auto some = [&](Lines& out, size_t max) {
    for (size_t n = rng() % (max + 1); n > 0; --n) out.push_back(pool[rng() % pool.size()]);
  };
  TempDir dir;
  const std::string m = dir.File("m");
  for (int round = 0; round < 300; ++round) {
    Lines msg;
    some(msg, 4);
    msg.push_back("-----BEGIN PGP SIGNED MESSAGE-----");
    some(msg, 6);
    msg.push_back("-----BEGIN PGP SIGNATURE-----");
    // A signature block always holds lines; an empty one would leave no kludge to restore.
    msg.push_back("Version: 2.6.2");
    // Up to five more lines, about a third of them empty, so bare "PGP" kludges must be restored
    // as empty lines.
    for (size_t n = rng() % 6; n > 0; --n) msg.push_back(rng() % 3 ? "iQBVAwUBL" : "");
    msg.push_back("-----END PGP SIGNATURE-----");
    some(msg, 3);
    WriteBytes(m, DosText(msg));
    ASSERT_EQ(Collar(m).Code, 0);
    const std::string collared = ReadBytes(m);
    EXPECT_EQ(collared.find("-----BEGIN PGP SIGNATURE-----"), std::string::npos);
    EXPECT_TRUE(IsSignedMessage(m));
    ASSERT_EQ(Uncollar(m).Code, 0);
    EXPECT_EQ(ReadBytes(m), DosText(msg)) << "round " << round;
  }
}

TEST(IsSignedMessageTest, Table) {
  const std::pair<std::string, bool> cases[] = {
      {"x\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n", true},
      {"-----BEGIN PGP SIGNED MESSAGE----- and more\r\n", true},  // a prefix is enough
      {">PGP-Collar<\r\n", true},
      {"-----BEGIN PGP MESSAGE-----\r\n", false},
      {"> -----BEGIN PGP SIGNED MESSAGE-----\r\n", false},
      {"", false},
  };
  TempDir dir;
  for (const auto& [bytes, want] : cases) {
    WriteBytes(dir.File("m"), bytes);
    EXPECT_EQ(IsSignedMessage(dir.File("m")), want) << bytes;
  }
  // A file that does not exist counts as not signed.
  EXPECT_FALSE(IsSignedMessage(dir.File("missing")));
}

// Nothing to collar or uncollar needs no RewriteFile: the codes come back even where
// nothing could be written, and a file of that name is left alone.
TEST(CollarTest, NothingToDoWritesNothing) {
  TempDir dir;
  const std::string m = dir.File("MSG.TXT");
  // The quoted begin line gives Collar nothing to do, and the kludge without a marker gives
  // Uncollar nothing.
  const std::string bytes = DosText({"> -----BEGIN PGP SIGNED MESSAGE-----", K + "PGP hidden?"});
  WriteBytes(m, bytes);
  // A directory under this name keeps a file from being created there, so an attempted rewrite
  // could not go unnoticed.
  std::filesystem::create_directory(dir.File("WENDAX.TMP"));
  EXPECT_EQ(Collar(m).Code, CollarNoClearsig);
  EXPECT_EQ(Uncollar(m).Code, CollarNotCollared);
  EXPECT_EQ(ReadBytes(m), bytes);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("WENDAX.TMP")));
}

}  // namespace
}  // namespace wx
