/*
 * Tests the two steps that bring a decrypted text back into a message: finding PGP's bad-signature
 * phrase in the text of an 80 x 25 screen, and swapping the armored block for what PGP wrote to
 * its output file. The search is fed screens made by placing text on blanks. The merge works on
 * real files in temporary directories, and the message is compared byte for byte afterwards. The
 * warning reaches the merge as ready-made lines, so neither test depends on the other step.
 */
#include "message/merge_decrypted.h"

#include <gtest/gtest.h>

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

// An 80 x 25 screen of blanks with text placed at a row and column (both from 1).
class Screen {
 public:
  Screen() : cells_(80 * 25, ' ') {}
  Screen& Put(int row, int col, const std::string& text) {
    // Rows lie end to end without line breaks, so row 10, column 5 is offset 9 * 80 + 4 = 724. As
    // many cells are overwritten as text has, which keeps the size at 2000 as long as the text
    // ends within the screen; text past column 80 runs on into the next row.
    cells_.replace(static_cast<size_t>((row - 1) * 80 + col - 1), text.size(), text);
    return *this;
  }
  const std::string& Text() const { return cells_; }

 private:
  std::string cells_;
};

TEST(WarningBlockTest, QuotesTheScreen) {
  const BadSignatureSearch search;
  struct Case {
    const char* name;
    Screen screen;
    Lines block;
  };
  const std::string tail80 = "Bad signature from user \"Al\"." + std::string(47, '.') + "XY";
  // A block is a heading, the row from the phrase on, the next row and an empty line, with outer
  // blanks trimmed. In the wrapped case "Bad signa" fills columns 72 to 80; its last letter sits
  // in column 80 and is dropped, which leaves "Bad sign".
  const Case cases[] = {
      {"no phrase", Screen().Put(3, 1, "Good signature from user"), {}},
      {"phrase mid row, next row quoted",
       Screen()
           .Put(10, 5, "WARNING: Bad signature from user \"Al <a@b>\".  ")
           .Put(11, 1, "  Signature made 1996/01/01   "),
       {"*** Wendax WARNING ***", "Bad signature from user \"Al <a@b>\".",
        "Signature made 1996/01/01", ""}},
      {"column 80 is not taken, in either line",
       Screen().Put(4, 1, tail80).Put(5, 1, std::string(79, 'n') + "Z"),
       {"*** Wendax WARNING ***", tail80.substr(0, 79), std::string(79, 'n'), ""}},
      {"phrase on the last row",
       Screen().Put(25, 1, "Bad signature from x"),
       {"*** Wendax WARNING ***", "Bad signature from x", "", ""}},
      {"phrase wrapped over two rows",
       Screen().Put(2, 72, "Bad signa").Put(3, 1, "ture from y"),
       {"*** Wendax WARNING ***", "Bad sign", "ture from y", ""}},
      {"first of two",
       Screen().Put(5, 1, "Bad signature from 1").Put(7, 1, "Bad signature from 2"),
       {"*** Wendax WARNING ***", "Bad signature from 1", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(search.WarningBlock(c.screen.Text()), c.block) << c.name;
  EXPECT_TRUE(search.WarningBlock("short").empty());
}

TEST(MergeDecryptedTest, ReplacesTheBlockKeepsTheRest) {
  TempDir cwd, msgdir;
  const std::string m = msgdir.File("MSG1.TXT");
  WriteBytes(m, DosText({K + "MSGID: 1", K + "ENC: PGP 2.6.2", "To: Me", "x", "Hi,",
                         "-----BEGIN PGP MESSAGE-----", "hEwD", "-----END PGP MESSAGE-----",
                         "--- tear", " * Origin: o", "SEEN-BY: 1/2"}));
  const std::string out = PgpOutputFilePath(cwd.Path(), m);
  WriteBytes(out, DosText({"secret text", "line 2"}));
  const Lines warning = {"*** Wendax WARNING ***", "Bad signature from user \"X\".", "next", ""};
  // The warning goes above even the kludge lines, and the ENC kludge goes away together with the
  // armor it described.
  const MessageResult r = MergeDecrypted(m, out, warning);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(ReadBytes(m), DosText({"*** Wendax WARNING ***", "Bad signature from user \"X\".",
                                   "next", "", K + "MSGID: 1", "To: Me", "x", "Hi,", "secret text",
                                   "line 2", "--- tear", " * Origin: o", "SEEN-BY: 1/2"}));
  EXPECT_FALSE(testutil::Exists(out));
  EXPECT_FALSE(testutil::Exists(msgdir.File("WENDAX.TMP")));
}

TEST(MergeDecryptedTest, EyesOnlyLeavesTheMessage) {
  TempDir cwd, msgdir;
  const std::string m = msgdir.File("msg1.txt");
  // Bare line feeds, so that a rewrite which changed the line ends would show in the byte
  // comparison.
  const std::string bytes = "-----BEGIN PGP MESSAGE-----\nhE\n-----END PGP MESSAGE-----\n";
  WriteBytes(m, bytes);
  const MessageResult r = MergeDecrypted(m, PgpOutputFilePath(cwd.Path(), m), {});
  EXPECT_EQ(r.ScreenLine, "\xFE File MSG1.ASC not found! (Message for your eyes only?)");
  EXPECT_EQ(ReadBytes(m), bytes);
  EXPECT_FALSE(testutil::Exists(msgdir.File("WENDAX.TMP")));
}

}  // namespace
}  // namespace wx
