#include "ui/window_stack.h"

#include "common/ui_services_fixture.h"
#include "doubles/failing_allocation.h"

namespace wx {
namespace {

class WindowStackTest : public test::UiServicesFixture {
 protected:
  // The frame characters of rows y1 and y2 and of the edges between, as drawn.
  void ExpectFrame(int x1, int y1, int x2, int y2, const FrameSet& f, uint8_t attr) {
    EXPECT_EQ(Ch(x1, y1), f[0]);
    EXPECT_EQ(Ch(x2, y1), f[2]);
    EXPECT_EQ(Ch(x1, y2), f[5]);
    EXPECT_EQ(Ch(x2, y2), f[7]);
    for (int x = x1 + 1; x < x2; ++x) {
      EXPECT_EQ(Ch(x, y2), f[6]) << x;
      EXPECT_EQ(Attr(x, y2), attr) << x;
    }
    for (int y = y1 + 1; y < y2; ++y) {
      EXPECT_EQ(Ch(x1, y), f[3]) << y;
      EXPECT_EQ(Ch(x2, y), f[4]) << y;
      EXPECT_EQ(Attr(x1, y), attr) << y;
    }
  }
};

TEST_F(WindowStackTest, OpenDrawsShadowFrameAndInteriorAndLeavesTheRegionWithTheShadow) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  con.SetTextAttr(0x2F);
  ASSERT_TRUE(windows.OpenWindow(40, 5, 70, 24, 0x1E, 0x17, ""));
  EXPECT_EQ(windows.Count(), 1);
  // The cursor at the top-left frame corner, the attribute unchanged.
  EXPECT_EQ(con.Screen().Cursor.Col, 40);
  EXPECT_EQ(con.Screen().Cursor.Row, 5);
  EXPECT_EQ(con.TextAttr(), 0x2F);
  const Region& r = con.GetRegion();
  EXPECT_EQ(r.Left, 40);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Right, 72);
  EXPECT_EQ(r.Bottom, 25);

  ExpectFrame(40, 5, 70, 24, FrameSetFor(1), 0x17);
  for (int y = 6; y <= 23; ++y)
    for (int x = 41; x <= 69; ++x) ASSERT_EQ(con.Screen().At(x, y), (Cell{' ', 0x17}));
  // Shadow: two columns right of rows 6-25, the row below from column 42; characters stay.
  for (int y = 6; y <= 25; ++y) {
    for (int x : {71, 72}) {
      EXPECT_EQ(Ch(x, y), before.At(x, y).Ch);
      EXPECT_EQ(Attr(x, y), before.At(x, y).Attr & 0x07) << x << "," << y;
    }
  }
  for (int x = 42; x <= 72; ++x) EXPECT_EQ(Attr(x, 25), before.At(x, 25).Attr & 0x07) << x;
  // Outside the window and its shadow nothing changed.
  EXPECT_EQ(con.Screen().At(40, 25), before.At(40, 25));
  EXPECT_EQ(con.Screen().At(41, 25), before.At(41, 25));
  EXPECT_EQ(con.Screen().At(71, 5), before.At(71, 5));
  EXPECT_EQ(con.Screen().At(73, 10), before.At(73, 10));
  EXPECT_EQ(con.Screen().At(39, 10), before.At(39, 10));
}

TEST_F(WindowStackTest, ClosingRestoresCellsAndConsoleStateAlsoForNestedWindows) {
  FillPattern();
  con.SetRegion(2, 2, 60, 20);
  con.GotoXY(7, 3);
  con.SetTextAttr(0x5A);
  const ScreenBuffer start = con.Screen();

  ASSERT_TRUE(windows.OpenWindow(10, 4, 50, 15, 0x1E, 0x17, "Lower"));
  con.SetTextAttr(0x13);
  con.GotoXY(2, 2);
  con.WriteText("inside");
  const ScreenBuffer withLower = con.Screen();

  // The upper window overlaps the lower one and its shadow, and its own shadow runs off
  // the screen's right and bottom edges.
  ASSERT_TRUE(windows.OpenWindow(45, 12, 80, 25, 0x1E, 0x4C, "Upper"));
  EXPECT_EQ(windows.Count(), 2);
  con.SetTextAttr(0x70);
  EXPECT_TRUE(windows.CloseWindow());
  EXPECT_EQ(con.Screen().Cells, withLower.Cells);
  EXPECT_EQ(con.TextAttr(), 0x13);
  EXPECT_EQ(con.WhereX(), 8);  // after "inside" at column 2
  EXPECT_EQ(con.WhereY(), 2);

  EXPECT_TRUE(windows.CloseWindow());
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_EQ(con.Screen().Cells, start.Cells);
  EXPECT_EQ(con.Screen().Cursor, start.Cursor);
  EXPECT_EQ(con.TextAttr(), 0x5A);
  EXPECT_EQ(con.GetRegion().Left, 2);
  EXPECT_EQ(con.GetRegion().Bottom, 20);
  EXPECT_EQ(con.WhereX(), 7);
  EXPECT_EQ(con.WhereY(), 3);

  EXPECT_FALSE(windows.CloseWindow());  // empty stack: nothing changes
  EXPECT_EQ(con.Screen().Cells, start.Cells);
}

TEST_F(WindowStackTest, FrameWindowRedrawsExactlyTheOuterRectangle) {
  FillPattern();
  ASSERT_TRUE(windows.OpenWindow(40, 5, 70, 24, 0x1E, 0x17, ""));
  con.SetTextAttr(0x13);
  con.GotoXY(5, 6);
  const ScreenBuffer opened = con.Screen();
  windows.FrameWindow(FrameSetFor(4), " Main menu ", 0x1E, 0x1F);

  ExpectFrame(40, 5, 70, 24, FrameSetFor(4), 0x1F);
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) {
      const bool border =
          (y == 5 || y == 24) ? (x >= 40 && x <= 70) : (y > 5 && y < 24 && (x == 40 || x == 70));
      if (!border) {
        ASSERT_EQ(con.Screen().At(x, y), opened.At(x, y)) << x << "," << y;
      }
    }
  // Title centred: 11 characters in width 31 start at column (31 - 11) div 2 + 1 = 11.
  EXPECT_EQ(Row(5, 50, 60), " Main menu ");
  EXPECT_EQ(Attr(50, 5), 0x1E);
  EXPECT_EQ(Ch(49, 5), 0xCD);
  EXPECT_EQ(con.WhereX(), 5);
  EXPECT_EQ(con.WhereY(), 6);
  EXPECT_EQ(con.TextAttr(), 0x13);
}

TEST_F(WindowStackTest, FrameSets) {
  struct Case {
    int style;
    std::array<uint8_t, 8> bytes;
  } cases[] = {
      {1, {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}},
      {2, {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD}},
      {3, {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}},
      {4, {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE}},
      {5, {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB}},
      {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {200, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameSetFor(c.style), c.bytes) << c.style;
    windows.SetFrameStyle(static_cast<uint8_t>(c.style));
    ASSERT_TRUE(windows.OpenWindow(3, 3, 12, 8, 0x1E, 0x17, ""));
    ExpectFrame(3, 3, 12, 8, c.bytes, 0x17);
    windows.CloseWindow();
  }
  EXPECT_EQ(OpenLeftFrame, (FrameSet{0xC4, 0xC4, 0xBF, 0x20, 0xB3, 0xC4, 0xC4, 0xD9}));
}

TEST_F(WindowStackTest, FrameStyleZeroDrawsAndClearsNothingButStillSavesAndRestores) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  windows.SetFrameStyle(0);
  ASSERT_TRUE(windows.OpenWindow(10, 10, 20, 15, 0x1E, 0x17, "Title"));
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  EXPECT_EQ(con.GetRegion().Right, 22);
  con.ClearRegion();
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
}

TEST_F(WindowStackTest, TitlesAreCutTo63AndToTheFrameWidth) {
  struct Case {
    int x1, x2;
    std::string title;
    std::string shown;  // what stands from the first title column on
    int column;         // screen column of the title's first character
  } cases[] = {
      {10, 19, "A long title text", "A long t", 11},           // width 10: cut to 8
      {10, 19, "Mid", "Mid", 13},                              // (10 - 3) div 2 + 1 = 4
      {1, 80, std::string(70, 'x'), std::string(63, 'x'), 9},  // (80 - 63) div 2 + 1
      {1, 80, std::string(64, 'y'), std::string(63, 'y'), 9},
      {5, 6, "Zz", "", 0},  // width 2: no room at all
  };
  for (const auto& c : cases) {
    con.Screen() = ScreenBuffer{};
    ASSERT_TRUE(windows.OpenWindow(c.x1, 2, c.x2, 6, 0x1E, 0x17, c.title));
    std::string top = Row(2, c.x1, c.x2);
    if (c.shown.empty()) {
      EXPECT_EQ(top.find('Z'), std::string::npos);
    } else {
      EXPECT_EQ(Row(2, c.column, c.column + static_cast<int>(c.shown.size()) - 1), c.shown)
          << c.title;
      EXPECT_EQ(Attr(c.column, 2), 0x1E);
      EXPECT_NE(Ch(c.column - 1, 2), static_cast<uint8_t>(c.shown[0]));
      EXPECT_NE(Ch(c.column + static_cast<int>(c.shown.size()), 2),
                static_cast<uint8_t>(c.shown[0]));
    }
    windows.CloseWindow();
  }
}

TEST_F(WindowStackTest, ExplodingCountsItsStepsOnTheClock) {
  struct Case {
    int x2, y2;
    uint8_t delay;
    size_t steps;
  } cases[] = {
      {30 + 5, 19 + 3, 2, 17},  // 31 x 20: heights 3 to 19
      {30 + 5, 19 + 3, 0, 0},   // drawn once, no waiting
      {40 + 5, 4 + 3, 2, 19},   // 41 x 5: the width decides (3, 5, ... 39)
      {15 + 5, 3, 2, 7},        // one row high still opens
      {15 + 5, 4, 2, 7},        // two rows high
      {5 + 1, 3 + 1, 2, 1},     // 2 x 2: starts at its own size
      {5 + 2, 3 + 2, 2, 1},     // 3 x 3
  };
  for (const auto& c : cases) {
    clock.ClearDelays();
    windows.SetExplodeDelay(c.delay);
    ASSERT_TRUE(windows.OpenWindow(5, 3, c.x2, c.y2, 0x1E, 0x17, "T"));
    EXPECT_EQ(clock.Delays().size(), c.steps) << c.x2 << "x" << c.y2;
    for (int d : clock.Delays()) EXPECT_EQ(d, 2);
    if (c.y2 >= 5) {
      ExpectFrame(5, 3, c.x2, c.y2, FrameSetFor(1), 0x17);
    } else {  // the bottom border, drawn last, stands on the last row
      EXPECT_EQ(Ch(5, c.y2), 0xC0);
      EXPECT_EQ(Ch(c.x2, c.y2), 0xD9);
    }
    windows.CloseWindow();
  }
}

TEST_F(WindowStackTest, ExplodingEndsWithTheSameScreenAsDrawingOnce) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  ASSERT_TRUE(windows.OpenWindow(20, 4, 50, 23, 0x1E, 0x17, "Same"));
  const ScreenBuffer once = con.Screen();
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  windows.SetExplodeDelay(2);
  ASSERT_TRUE(windows.OpenWindow(20, 4, 50, 23, 0x1E, 0x17, "Same"));
  EXPECT_EQ(con.Screen().Cells, once.Cells);
  // Each step was presented, so the growing window is seen.
  EXPECT_GE(term.PresentCount(), 17);
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
}

TEST_F(WindowStackTest, WithoutShadowTheRegionIsTheOuterRectangle) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  windows.SetShadowOn(false);
  ASSERT_TRUE(windows.OpenWindow(10, 5, 30, 10, 0x1E, 0x17, ""));
  EXPECT_EQ(con.GetRegion().Right, 30);
  EXPECT_EQ(con.GetRegion().Bottom, 10);
  EXPECT_EQ(con.Screen().At(31, 6), before.At(31, 6));
  EXPECT_EQ(con.Screen().At(12, 11), before.At(12, 11));
  windows.FrameWindow(FrameSetFor(3), "", 0x1E, 0x1F);
  ExpectFrame(10, 5, 30, 10, FrameSetFor(3), 0x1F);
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
}

TEST_F(WindowStackTest, FailedAllocationsOrABadRectangleOpenNothingAndChangeNothing) {
  FillPattern();
  con.SetRegion(3, 3, 70, 20);
  con.GotoXY(4, 5);
  con.SetTextAttr(0x31);
  const ScreenBuffer before = con.Screen();
  ASSERT_TRUE(windows.OpenWindow(10, 5, 30, 10, 0x1E, 0x17, "Keep"));
  const ScreenBuffer lower = con.Screen();
  const Region lowerRegion = con.GetRegion();

  // Each allocation of the open in turn finds no memory (the record, the copy of a title
  // too long to be kept in place, the saved cells), until the open needs none that fails.
  const std::string title = "A title longer than a short string";
  int failures = 0;
  for (int n = 1;; ++n) {
    bool opened = false;
    {
      test::FailingAllocation noMemory(n);
      opened = windows.OpenWindow(20, 8, 60, 18, 0x1E, 0x4C, title);
      if (!noMemory.Happened()) break;
    }
    ++failures;
    EXPECT_FALSE(opened) << n;
    EXPECT_EQ(windows.Count(), 1);
    EXPECT_EQ(con.Screen().Cells, lower.Cells);
    EXPECT_EQ(con.GetRegion().Right, lowerRegion.Right);
    EXPECT_EQ(con.WhereX(), 1);
  }
  EXPECT_GE(failures, 3);
  ASSERT_EQ(windows.Count(), 2);
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, lower.Cells);
  // Rectangles the console would not take as a region.
  EXPECT_FALSE(windows.OpenWindow(0, 5, 10, 8, 0x1E, 0x17, ""));
  EXPECT_FALSE(windows.OpenWindow(30, 5, 20, 8, 0x1E, 0x17, ""));
  EXPECT_FALSE(windows.OpenWindow(10, 5, 81, 8, 0x1E, 0x17, ""));
  EXPECT_FALSE(windows.OpenWindow(10, 9, 20, 8, 0x1E, 0x17, ""));
  EXPECT_FALSE(windows.OpenWindow(10, 20, 20, 26, 0x1E, 0x17, ""));
  EXPECT_EQ(con.Screen().Cells, lower.Cells);
  EXPECT_EQ(windows.Count(), 1);

  // Memory is there again: the next open works, and closing unwinds to the start.
  ASSERT_TRUE(windows.OpenWindow(20, 8, 60, 18, 0x1E, 0x4C, ""));
  windows.CloseWindow();
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  EXPECT_EQ(con.TextAttr(), 0x31);
  EXPECT_EQ(con.WhereX(), 4);
  EXPECT_EQ(con.WhereY(), 5);
}

TEST_F(WindowStackTest, WriteStrAtAndFillCharsAtStayInTheRegionAndLeaveCursorAndAttribute) {
  con.SetRegion(11, 6, 20, 9);  // 10 x 4
  con.GotoXY(2, 2);
  con.SetTextAttr(0x07);
  windows.WriteStrAt(8, 1, "abcdef", 0x4E);
  EXPECT_EQ(Row(6, 18, 21), "abc ");
  EXPECT_EQ(Attr(18, 6), 0x4E);
  EXPECT_EQ(Attr(21, 6), 0x07);
  windows.FillCharsAt(1, 4, 30, 0xB0, 0x1F);
  EXPECT_EQ(Row(9, 11, 20), std::string(10, '\xB0'));
  EXPECT_EQ(Ch(21, 9), ' ');
  EXPECT_EQ(Ch(11, 10), ' ');
  windows.WriteStrAt(11, 1, "x", 0x4E);  // start outside: nothing
  windows.WriteStrAt(1, 5, "x", 0x4E);
  windows.FillCharsAt(0, 1, 3, 'y', 0x4E);
  EXPECT_EQ(Ch(21, 6), ' ');
  EXPECT_EQ(Ch(11, 10), ' ');
  EXPECT_EQ(Ch(10, 6), ' ');
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.TextAttr(), 0x07);

  // In a window's region (shadow past the screen edge) nothing lands off the screen.
  ASSERT_TRUE(windows.OpenWindow(70, 20, 80, 25, 0x1E, 0x17, ""));
  windows.WriteStrAt(10, 6, "zzzz", 0x4E);
  EXPECT_EQ(Ch(79, 25), 'z');
  EXPECT_EQ(Ch(80, 25), 'z');
  windows.CloseWindow();
}

TEST_F(WindowStackTest, SettingsFromTheStart) {
  EXPECT_EQ(WindowStack::ShadowMask, 0x07);
  EXPECT_EQ(windows.FrameStyle(), 1);
  EXPECT_EQ(windows.ExplodeDelay(), 0);
  EXPECT_TRUE(windows.ShadowOn());
}

}  // namespace
}  // namespace wx
