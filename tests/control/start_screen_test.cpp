#include "control/start_screen.h"

#include "common/ui_fixture.h"

namespace wx {
namespace {

using StartScreenTest = test::UiFixture;

TEST_F(StartScreenTest, TitleLogoAndDots) {
  ColorSet colors;
  DrawStartScreen(con, colors);
  EXPECT_EQ(Row(1, 1, 7), " Wendax");
  EXPECT_EQ(Attr(2, 1), colors.HighlightColor);
  EXPECT_EQ(Attr(1, 1), colors.BorderColor);
  EXPECT_EQ(Row(1, 77, 80), "v1.0");
  EXPECT_EQ(Attr(80, 1), colors.HighlightColor);
  EXPECT_NE(Row(1).find("PGP front-end for FidoNet mail v"), std::string::npos);
  // The logo on rows 16 to 23, 72 columns, in light grey.
  int blocks = 0;
  for (int y = 16; y <= 23; ++y)
    for (int x = 1; x <= 72; ++x)
      if (Ch(x, y) == 0xDB) {
        ++blocks;
        EXPECT_EQ(Attr(x, y), 0x07);
      }
  EXPECT_GT(blocks, 150);
  for (int y = 16; y <= 23; ++y) EXPECT_EQ(Ch(1, y), 0xDB) << y;  // W's left stroke
  // Dots in blue or light blue somewhere away from the logo.
  int dots = 0;
  for (int y = 2; y <= 14; ++y)
    for (int x = 1; x <= 80; ++x)
      if ((Ch(x, y) == 250 || Ch(x, y) == '.')) {
        ++dots;
        EXPECT_TRUE(Attr(x, y) == 1 || Attr(x, y) == 9);
      }
  EXPECT_GT(dots, 40);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 5);
}

}  // namespace
}  // namespace wx
