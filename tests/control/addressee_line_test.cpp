// The start screen's addressee line: the header's name and address as one "■" line, cut
// where the main menu's frame begins; nothing for a message to nobody.
#include "control/addressee_line.h"

#include "common/ui_fixture.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using AddresseeLineTest = test::UiFixture;

TEST_F(AddresseeLineTest, OneLineLeftOfTheMenu) {
  testutil::TempDir dir;
  const std::string msg = dir.File("MSG.TXT");
  struct Case {
    const char* name;
    std::string header;
    std::string row;  // row 5 from column 1, blanks after it dropped
  } cases[] = {
      {"netmail", "\x01INTL 2:999/5 2:240/1\r\n\x01TOPT 3\r\nTo: Joe Sysop\r\n \r\n",
       "\xFE Addressee: Joe Sysop <2:999/5.3>"},
      {"name only", "To: Joe Sysop\r\n \r\n", "\xFE Addressee: Joe Sysop"},
      {"cut at the menu", "To: Bartholomew Fitzgerald-Huntington, 21:1234/5678.9012\r\n",
       "\xFE Addressee: Bartholomew Fitzgerald-Hun"},
      {"to all",
       "\x01"
       "AREA:PGP\r\nTo: All\r\n \r\n",
       ""},
      {"no header", "Hello\r\n", ""},
  };
  for (const Case& c : cases) {
    testutil::WriteBytes(msg, c.header + "Body\r\n");
    con.ClearRegion();
    con.GotoXY(1, 5);
    WriteAddresseeLine(con, msg);
    EXPECT_EQ(RowTrimmed(5), c.row) << c.name;
    EXPECT_LE(RowTrimmed(5).size(), 39u) << c.name;
    EXPECT_EQ(con.WhereY(), c.row.empty() ? 5 : 6) << c.name;
  }
}

// A name with characters that code page 437 lacks is shown in them, cut by cells at the
// same column, a double-width character never split.
TEST_F(AddresseeLineTest, NameInItsOwnCharacters) {
  testutil::TempDir dir;
  const std::string msg = dir.File("MSG.TXT");
  std::string wide;
  for (int i = 0; i < 13; ++i) wide += "\xE6\xBC\xA2";
  struct Case {
    const char* name;
    std::string header;
    std::u32string row;  // columns 1-40
  } cases[] = {
      {"Cyrillic with address",
       "\x01" "CHRS: UTF-8 4\r\nTo: \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD, 2:5020/1\r\n \r\n",
       U"\u25A0 Addressee: \u0418\u0432\u0430\u043D <2:5020/1>" + std::u32string(11, U' ')},
      // 14 cells before the name's 漢 (U+6F22, E6 BC A2): 12 of them fill 24 cells, the
      // 13th would take columns 39 and 40.
      {"wide characters cut whole", "\x01" "CHRS: UTF-8 4\r\nTo: A" + wide + "\r\n \r\n",
       U"\u25A0 Addressee: A" + std::u32string(12, U'\u6F22') + U" "},
  };
  for (const Case& c : cases) {
    testutil::WriteBytes(msg, c.header + "Body\r\n");
    con.ClearRegion();
    con.GotoXY(1, 5);
    WriteAddresseeLine(con, msg);
    std::u32string row = Chars(5, 1, 40);
    std::erase(row, WideTail);
    EXPECT_EQ(row.substr(0, c.row.size()), c.row) << c.name;
    EXPECT_EQ(con.WhereY(), 6) << c.name;
  }
}

}  // namespace
}  // namespace wx
