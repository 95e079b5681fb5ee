/*
 * Checks how the console turns text, attribute and region calls into cells of an 80 by 25 screen.
 * GotoXY, WhereX and WhereY count from the region's top left corner, while Row, Attr and Ch take
 * screen positions, so tests with a smaller region use both systems. Saving, restoring and delays
 * are checked through the fixture's clock and terminal.
 */
#include "ui/console.h"

#include "common/ui_fixture.h"
#include "doubles/failing_allocation.h"

namespace wx {
namespace {

using ConsoleTest = test::UiFixture;

TEST_F(ConsoleTest, RegionAcceptsOnlyRectanglesOnScreen) {
  EXPECT_TRUE(con.SetRegion(10, 5, 20, 8));
  EXPECT_EQ(con.Screen().Cursor.Col, 10);
  EXPECT_EQ(con.Screen().Cursor.Row, 5);
  // In turn: left of column 1, right before left, right past 80, bottom past 25, bottom above top.
  for (auto r : {Region{0, 1, 5, 5}, Region{5, 1, 4, 5}, Region{1, 1, 81, 5}, Region{1, 3, 5, 26},
                 Region{1, 3, 5, 2}}) {
    EXPECT_FALSE(con.SetRegion(r.Left, r.Top, r.Right, r.Bottom));
  }
  // A refused rectangle leaves the earlier region in force.
  EXPECT_EQ(con.GetRegion().Left, 10);
  con.GotoXY(12, 1);  // outside the 11-column region: ignored
  EXPECT_EQ(con.WhereX(), 1);
  con.GotoXY(11, 4);
  EXPECT_EQ(con.WhereX(), 11);
  EXPECT_EQ(con.WhereY(), 4);
}

TEST_F(ConsoleTest, WriteTextWrapsAndScrollsInsideTheRegion) {
  con.SetRegion(10, 5, 14, 7);  // 5 x 3
  con.SetTextAttr(0x1E);
  con.WriteText("abcdefghijklmno");  // exactly fills the region, then scrolls once
  // The wrap after "o" scrolls at once, not at the next character: "abcde" is gone and a blank row
  // has come in with the current attribute.
  EXPECT_EQ(Row(5, 10, 14), "fghij");
  EXPECT_EQ(Row(6, 10, 14), "klmno");
  EXPECT_EQ(Row(7, 10, 14), "     ");
  EXPECT_EQ(Attr(10, 7), 0x1E);
  EXPECT_EQ(Row(5, 9, 9), " ");  // outside the region untouched
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(ConsoleTest, ControlCharacters) {
  con.WriteText("abc\rX");
  EXPECT_EQ(Row(1, 1, 3), "Xbc");
  // X left the cursor in column 2, so Y lands there one row down.
  con.WriteText("\nY");  // line feed keeps the column
  EXPECT_EQ(Row(2, 1, 3), " Y ");
  con.WriteText("\b\bZ");  // not beyond column 1
  EXPECT_EQ(Row(2, 1, 3), "ZY ");
  con.GotoXY(1, 3);
  // At column 1 a backspace does nothing; it does not climb to the row above.
  con.WriteText("\b\b\bQ");
  EXPECT_EQ(Row(3, 1, 1), "Q");
  con.WriteLine("line");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 4);
  // The number is a minimum width: "7" is padded on the left to 4, but "toolong" is not cut to 3.
  con.WriteText("7", 4);
  EXPECT_EQ(Row(4, 1, 4), "   7");
  con.WriteText("toolong", 3);
  EXPECT_EQ(Row(4, 5, 11), "toolong");
}

TEST_F(ConsoleTest, LineFeedAtTheBottomScrolls) {
  con.GotoXY(1, 25);
  con.WriteText("last");
  con.WriteLine();
  EXPECT_EQ(RowTrimmed(24), "last");
  EXPECT_EQ(RowTrimmed(25), "");
}

TEST_F(ConsoleTest, AttributeParts) {
  con.SetTextAttr(0x17);
  con.SetForeground(14);
  EXPECT_EQ(con.TextAttr(), 0x1E);
  // A foreground above 15 also sets bit 7: background 0x10, 0x80 and colour 4 make 0x94.
  con.SetForeground(16 + 4);
  EXPECT_EQ(con.TextAttr(), 0x94);
  // Only bits 4 to 6 change, so bit 7 survives: 0x94 becomes 0xC4.
  con.SetBackground(0x0C);  // AND 7
  EXPECT_EQ(con.TextAttr(), 0xC4);
  // A foreground below 16 clears bit 7 again.
  con.SetForeground(2);
  EXPECT_EQ(con.TextAttr(), 0x42);
}

TEST_F(ConsoleTest, Clearing) {
  for (Cell& c : con.Screen().Cells) c = {'#', 0x70};
  con.SetRegion(3, 3, 6, 4);
  con.SetTextAttr(0x1F);
  con.GotoXY(2, 2);
  // Region position 2,2 is screen column 4, row 4; clearing stops at the region's right edge,
  // column 6.
  con.ClearToLineEnd();
  EXPECT_EQ(Row(4, 1, 8), "###   ##");
  EXPECT_EQ(con.WhereX(), 2);
  con.ClearRegion();
  EXPECT_EQ(Row(3, 1, 8), "##    ##");
  EXPECT_EQ(Attr(3, 3), 0x1F);
  EXPECT_EQ(con.WhereX(), 1);
  con.ClearRect(79, 24, 82, 27, 0x44);  // cells beyond the screen are never written
  EXPECT_EQ(Row(25, 78, 80), "#  ");
  EXPECT_EQ(Attr(80, 25), 0x44);
  con.SetRegion(1, 1, 80, 25);
  con.GotoXY(5, 5);
  con.WriteCharAt(1, 1, 'W');
  EXPECT_EQ(Ch(1, 1), 'W');
  EXPECT_EQ(con.WhereX(), 5);
}

TEST_F(ConsoleTest, SaveAndRestoreWithEveryWipeEffect) {
  for (uint32_t seed = 0; seed < 16; ++seed) {
    con.SetRegion(1, 1, 80, 25);
    for (int k = 0; k < ScreenCells; ++k)
      con.Screen().Cells[static_cast<size_t>(k)] = {static_cast<uint8_t>('A' + k % 26),
                                                    static_cast<uint8_t>(k % 256)};
    con.GotoXY(7, 9);
    const ScreenBuffer before = con.Screen();
    con.SaveScreen();
    con.SetTextAttr(0x07);
    con.ClearRegion();
    con.WriteText("scribble");
    clock.SetSeed(seed);
    // Leaves only the delays of the wipe itself to be counted below.
    clock.ClearDelays();
    con.RestoreScreenWiped();
    EXPECT_EQ(con.Screen().Cells, before.Cells) << seed;
    EXPECT_EQ(con.WhereX(), 7);
    EXPECT_EQ(con.WhereY(), 9);
    const auto& d = clock.Delays();
    // One delay per row or one per column, depending on the effect that runs.
    ASSERT_TRUE(d.size() == 25 || d.size() == 80) << d.size();
    EXPECT_EQ(d.front(), d.size() == 25 ? 10 : 5);
  }
}

TEST_F(ConsoleTest, SaveWithoutMemoryWritesTheLineAndRestoreOnlyMovesTheCursor) {
  con.GotoXY(3, 2);
  {
    test::FailingAllocation noMemory(1);
    con.SaveScreen();
    ASSERT_TRUE(noMemory.Happened());
  }
  EXPECT_EQ(Row(2, 3, 19), "Not enough memory");
  con.GotoXY(1, 10);
  con.WriteText("after");
  // Nothing was saved, so the cells must stay as they are.
  con.RestoreScreen();
  EXPECT_EQ(Row(10, 1, 5), "after");
}

TEST_F(ConsoleTest, DimAndScreenText) {
  con.GotoXY(1, 3);
  con.WriteText("Bad signature from user");
  con.DimCells(0, 2000, 8);
  for (const Cell& c : con.Screen().Cells) ASSERT_EQ(c.Attr, 0x08);
  const std::string text = con.ScreenText();
  ASSERT_EQ(text.size(), 2000u);
  // Row 3, column 1 is cell 2 * 80 + 0 = 160.
  EXPECT_EQ(text.find("Bad signature from"), 160u);  // position 161, counted from 1
  EXPECT_EQ(con.ScreenCharAt(1, 3), 'B');
}

TEST_F(ConsoleTest, DelayPresentsTheScreenFirst) {
  con.WriteText("x");
  // Counted after the write, so the one extra present comes from Delay.
  const int before = term.PresentCount();
  con.Delay(10);
  EXPECT_EQ(term.PresentCount(), before + 1);
  EXPECT_EQ(term.Presented().At(1, 1).Ch, 'x');
  EXPECT_EQ(clock.NowMs(), 10u);
}

}  // namespace
}  // namespace wx
