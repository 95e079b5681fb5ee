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

}  // namespace
}  // namespace wx
