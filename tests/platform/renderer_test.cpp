#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "harness/terminal_replay.h"
#include "platform/cp437.h"
#include "platform/terminal_caps.h"

namespace wx {
namespace {

using test::DescribeDifference;
using test::TerminalReplay;

void RandomCursor(std::mt19937& rng, CursorState& c) {
  c.Col = std::uniform_int_distribution<int>(1, ScreenCols)(rng);
  c.Row = std::uniform_int_distribution<int>(1, ScreenRows)(rng);
  c.Visible = rng() % 2;
  if (rng() % 2) {
    c.Start = 0, c.End = 8;
  } else {
    c.Start = 6, c.End = 7;
  }
}

ScreenBuffer RandomScreen(std::mt19937& rng) {
  ScreenBuffer s;
  for (Cell& c : s.Cells) {
    c.Ch = Cp437ToUnicode(static_cast<uint8_t>(rng()));
    c.Attr = static_cast<uint8_t>(rng());
  }
  RandomCursor(rng, s.Cursor);
  return s;
}

// What a program does between frames: a filled box, a line of text, a few cells, an
// attribute bar, a moved cursor.
void RandomChange(std::mt19937& rng, ScreenBuffer& s) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  switch (pick(0, 5)) {
    case 0: {
      const int x1 = pick(1, ScreenCols), y1 = pick(1, ScreenRows);
      const int x2 = pick(x1, ScreenCols), y2 = pick(y1, ScreenRows);
      const Cell fill{Cp437ToUnicode(static_cast<uint8_t>(rng())), static_cast<uint8_t>(rng())};
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.At(x, y) = fill;
      break;
    }
    case 1: {
      const int y = pick(1, ScreenRows), x = pick(1, ScreenCols);
      const uint8_t attr = static_cast<uint8_t>(rng());
      for (int i = x; i <= std::min(ScreenCols, x + pick(0, 40)); ++i)
        s.At(i, y) = Cell{Cp437ToUnicode(static_cast<uint8_t>(pick(32, 126))), attr};
      break;
    }
    case 2:
      for (int n = pick(1, 6); n > 0; --n)
        s.At(pick(1, ScreenCols), pick(1, ScreenRows)) =
            Cell{Cp437ToUnicode(static_cast<uint8_t>(rng())), static_cast<uint8_t>(rng())};
      break;
    case 3: {
      const int y = pick(1, ScreenRows), x = pick(1, 50);
      const uint8_t attr = static_cast<uint8_t>(rng());
      for (int i = x; i < x + 30; ++i) s.At(i, y).Attr = attr;
      break;
    }
    case 4: {  // a band of rows scrolls, with new rows where it opened and a changed row
      const int top = pick(1, ScreenRows - 1), bottom = pick(top + 1, ScreenRows);
      const int by = pick(1, bottom - top) * (rng() % 2 ? 1 : -1);
      ScreenBuffer before = s;
      for (int r = top; r <= bottom; ++r) {
        const int from = r + by;
        for (int x = 1; x <= ScreenCols; ++x)
          s.At(x, r) = from >= top && from <= bottom
                           ? before.At(x, from)
                           : Cell{Cp437ToUnicode(static_cast<uint8_t>(pick(32, 126))), static_cast<uint8_t>(rng())};
      }
      const int y = pick(top, bottom);
      for (int x = 1; x <= ScreenCols; ++x) s.At(x, y).Attr = static_cast<uint8_t>(rng());
      break;
    }
    default:
      RandomCursor(rng, s.Cursor);
  }
}

// Uses EXPECT, which does not end the test; callers in loops look at HasFailure themselves to stop
// after the first bad frame.
void ExpectShows(TerminalReplay& term, const ScreenBuffer& want) {
  const auto snap = term.Snapshot();
  EXPECT_EQ(snap.unmapped, 0);
  EXPECT_EQ(DescribeDifference(want, snap.screen), "");
}

// Size of the replayed terminal, not of the ScreenBuffer, whose size is fixed by ScreenCols and
// ScreenRows.
struct TerminalSize {
  int cols, rows;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of TerminalSize.
void PrintTo(const TerminalSize& s, std::ostream* os) {
  *os << s.cols << "x" << s.rows;
}

class RendererReplay : public testing::TestWithParam<TerminalSize> {};

TEST_P(RendererReplay, RandomFullScreens) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 20; ++i) {
    // A new terminal and renderer on each pass make every screen a first, complete paint, while
    // the generator runs on and gives a different screen each time.
    TerminalReplay term(GetParam().cols, GetParam().rows);
    Renderer renderer;
    const ScreenBuffer screen = RandomScreen(rng);
    term.Feed(renderer.Render(screen));
    ExpectShows(term, screen);
    if (HasFailure()) return;
  }
}

// What the renderer may use on a terminal, as its terminfo entry says (outside tmux and
// GNU screen), for the entries this system's terminfo has. The first is the renderer's
// own default.
struct TerminalProfile {
  const char* name;
  Renderer::Features features;
  bool margins;  // the terminal has left and right margins
};

std::vector<TerminalProfile> TerminalProfiles() {
  std::vector<TerminalProfile> out = {{"default", Renderer::Features{}, true}};
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux"}) {
    const TerminalCaps caps = ReadTerminalCaps(term, false);
    if (!caps.Known) continue;
    const bool own = std::string_view(term).starts_with("xterm") || std::string_view(term) == "linux";
    Renderer::Features f;
    f.EraseBlanks = caps.EraseChars && own;
    f.ScrollRows = caps.ScrollRows;
    f.ColumnMoves = caps.ColumnMoves;
    f.ScrollCounts = caps.ScrollCounts;
    f.BackgroundErase = caps.BackgroundErase && own;
    out.push_back({term, f, std::string_view(term).starts_with("xterm")});
  }
  return out;
}

// Random changes frame after frame, each shown as it should be.
void IncrementalUpdates(int cols, int rows, bool margins,
                        const Renderer::Features& features = Renderer::Features{}) {
  std::mt19937 rng(99);
  TerminalReplay term(cols, rows);
  Renderer renderer(features);
  renderer.UseMargins(margins);
  ScreenBuffer screen = RandomScreen(rng);
  term.Feed(renderer.Render(screen));
  for (int frame = 0; frame < 400; ++frame) {
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) RandomChange(rng, screen);
    term.Feed(renderer.Render(screen));
    ExpectShows(term, screen);
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "frame " << frame;
      return;
    }
  }
}

// The frame placed on a terminal of another size: at 80 x 24 without its first row, on a
// larger one centred. What is shown is the frame's rows from the first shown one, and
// nothing is left outside it, whatever scrolls and colours went before.
struct PlacedFrame {
  const char* name;
  int cols, rows;
  Renderer::Placement place;
};

ScreenBuffer ListScreen(int first, int bar);

ScreenBuffer AsPlaced(ScreenBuffer s, const Renderer::Placement& place) {
  for (int row = 1; row < place.FirstRow; ++row)
    for (int col = 1; col <= ScreenCols; ++col) s.At(col, row) = Cell{' ', 0};
  if (s.Cursor.Row < place.FirstRow) s.Cursor.Visible = false;
  return s;
}

TEST(Renderer, PlacedFramesShowTheirRowsAndNothingElse) {
  const PlacedFrame frames[] = {
      {"80x24 without the title row", 80, 24, {2, 0, -1, 80}},
      {"132x43 centred", 132, 43, {1, 26, 9, 132}},
      {"81x26 centred", 81, 26, {1, 0, 0, 81}},
  };
  for (const TerminalProfile& t : TerminalProfiles()) {
  for (const PlacedFrame& f : frames) {
    for (const bool margins : {false, true}) {
      if (margins && !t.margins) continue;
      SCOPED_TRACE(std::string(t.name) + ", " + f.name + (margins ? " with margins" : ""));
      std::mt19937 rng(7);
      TerminalReplay term(f.cols, f.rows);
      term.Feed(std::string(500, 'x'));  // the terminal held something before
      Renderer renderer(t.features);
      renderer.UseMargins(margins);
      renderer.Place(f.place);
      ScreenBuffer screen = RandomScreen(rng);
      for (int frame = 0; frame < 300; ++frame) {
        const std::string bytes = renderer.Render(screen);
        term.Feed(bytes);
        const auto snap = term.Snapshot(f.place.ColOffset, f.place.RowOffset);
        ASSERT_EQ(DescribeDifference(AsPlaced(screen, f.place), snap.screen), "") << "frame " << frame;
        ASSERT_EQ(term.MarkedOutside(f.place.ColOffset, f.place.RowOffset, f.place.FirstRow), 0)
            << "frame " << frame;
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) RandomChange(rng, screen);
      }
    }
  }
  }
}

TEST(Renderer, APlacedListStillScrolls) {
  TerminalReplay term(132, 43);
  Renderer renderer;
  renderer.Place({1, 26, 9, 132});
  term.Feed(renderer.Render(ListScreen(1, 1)));
  const std::string bytes = renderer.Render(ListScreen(2, 2));
  term.Feed(bytes);
  EXPECT_NE(bytes.find(";32r"), std::string::npos) << "the list's rows moved down to row 32\n"
                                                   << testing::PrintToString(bytes);
  EXPECT_EQ(DescribeDifference(ListScreen(2, 2), term.Snapshot(26, 9).screen), "");
}

TEST_P(RendererReplay, IncrementalUpdates) {
  for (const TerminalProfile& t : TerminalProfiles()) {
    for (const bool margins : {false, true}) {
      if (margins && !t.margins) continue;
      SCOPED_TRACE(std::string(t.name) + (margins ? " with margins" : " without margins"));
      IncrementalUpdates(GetParam().cols, GetParam().rows, margins, t.features);
      if (HasFailure()) return;
    }
  }
}

// The smaller terminal is filled to its last column and row by the screen; the larger leaves room
// to the right and below. The names are built by hand because GoogleTest accepts only letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Renderer, RendererReplay,
                         testing::Values(TerminalSize{80, 25}, TerminalSize{132, 43}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

// A framed list of distinct rows on rows 6-23, between a title row and a status row.
ScreenBuffer ListScreen(int first, int bar) {
  ScreenBuffer s;
  for (int x = 1; x <= ScreenCols; ++x) {
    s.At(x, 1) = Cell{'=', 0x1F};
    s.At(x, 25) = Cell{Cp437ToUnicode(static_cast<uint8_t>('0' + first % 10)), 0x1E};
  }
  for (int r = 6; r <= 23; ++r) {
    const int item = first + r - 6;
    const std::string text =
        "item " + std::to_string(item) + std::string(static_cast<size_t>(item % 37), '*');
    s.At(1, r) = s.At(80, r) = Cell{Cp437ToUnicode(186), 0x17};
    for (int x = 2; x < 80; ++x) {
      const size_t i = static_cast<size_t>(x - 2);
      s.At(x, r) = Cell{Cp437ToUnicode(static_cast<uint8_t>(i < text.size() ? text[i] : ' ')),                         static_cast<uint8_t>(item == bar ? 0x70 : 0x1B)};
    }
  }
  s.At(80, 6 + (first % 18)) = Cell{Cp437ToUnicode(219), 0x1E};  // a thumb that moves
  s.Cursor.Visible = false;
  return s;
}

TEST_P(RendererReplay, ListScrollsMoveRowsInsideTheBandOnly) {
  // (first item, bar) one frame after another: a row up, a row down, a page, five rows.
  const std::pair<int, int> frames[] = {{1, 18},  {2, 19}, {3, 20}, {2, 2}, {1, 1},
                                        {19, 19}, {1, 1},  {6, 10}, {1, 1}};
  TerminalReplay term(GetParam().cols, GetParam().rows);
  Renderer renderer;
  size_t scrolled = 0;
  for (const auto& [first, bar] : frames) {
    const ScreenBuffer screen = ListScreen(first, bar);
    const std::string bytes = renderer.Render(screen);
    term.Feed(bytes);
    ExpectShows(term, screen);
    // DECSTBM without parameters gives the whole screen back as scroll region, so finding it means
    // that this frame had set a smaller one.
    if (bytes.find("\x1b[r") != std::string::npos) ++scrolled;
    if (HasFailure()) {
      ADD_FAILURE() << "frame with first item " << first;
      return;
    }
  }
  // Of the eight changes between frames, the two page jumps (items 1-18 to 19-36 and back) share
  // no row. The other six do, and at least five must scroll.
  EXPECT_GE(scrolled, 5u);
}

TEST(Renderer, BlanksAreErasedOnlyWhereTheTerminalKeepsTheBackground) {
  for (const bool erase : {true, false}) {
    TerminalReplay term;
    Renderer renderer(Renderer::CursorShapes::Decscusr, erase);
    std::string bytes;
    // Nothing in these screens contains a capital X, so one in the output can only be the final
    // byte of ECH, the erase sequence checked below.
    for (int first : {40, 1, 2, 12}) {
      const ScreenBuffer screen = ListScreen(first, first + 1);
      const std::string frame = renderer.Render(screen);
      term.Feed(frame);
      ExpectShows(term, screen);
      bytes += frame;
    }
    // "item 40" and its 3 stars give way to "item 1" and one: the rest of the row erased.
    EXPECT_EQ(bytes.find("X") != std::string::npos, erase);
  }
}

TEST(Renderer, ABlankChangesOnlyWithItsBackgroundExceptUnderTheCursor) {
  TerminalReplay term;
  Renderer renderer;
  ScreenBuffer screen;
  for (Cell& c : screen.Cells) c = Cell{' ', 0x17};
  // Hidden at first, so that no blank is exempt from the rule while the foregrounds change.
  screen.Cursor.Visible = false;
  term.Feed(renderer.Render(screen));
  ExpectShows(term, screen);
  // Another foreground on blanks looks the same: nothing to send.
  for (int x = 1; x <= 40; ++x) screen.At(x, 5).Attr = 0x1E;
  // 0x17 and 0x1E share background 1 and differ only in the foreground, which a space does not
  // show.
  EXPECT_EQ(renderer.Render(screen), "");
  // Under the cursor the foreground shows (the cursor takes it): that cell is written.
  screen.Cursor = CursorState{10, 5, true, 0, 8};
  term.Feed(renderer.Render(screen));
  EXPECT_EQ(term.Snapshot().screen.At(10, 5).Attr, 0x1E);
  // Another background is written everywhere.
  for (int x = 1; x <= 40; ++x) screen.At(x, 6).Attr = 0x2E;
  // 0x2E has background 2 instead of 1, which is visible on a blank.
  term.Feed(renderer.Render(screen));
  ExpectShows(term, screen);
}

TEST(Renderer, UnchangedFrameSendsNothing) {
  std::mt19937 rng(7);
  Renderer renderer;
  const ScreenBuffer screen = RandomScreen(rng);
  // The first result is dropped because no terminal is involved: the renderer's own record of the
  // frame is what the second call compares with.
  renderer.Render(screen);
  EXPECT_EQ(renderer.Render(screen), "");
}

TEST(Renderer, InvalidateRepaintsAGarbledTerminal) {
  std::mt19937 rng(5);
  TerminalReplay term;
  Renderer renderer;
  const ScreenBuffer screen = RandomScreen(rng);
  term.Feed(renderer.Render(screen));
  // Someone else wrote to the terminal, with autowrap on and a colour left set.
  term.Feed("\x1b[?7h\x1b[1;31;44m\x1b[2J\x1b[12;70Hgarbage that wraps and scrolls\r\n\n\n");
  // The renderer cannot know of bytes it did not write. Without this call the same screen would
  // give an empty string, as in UnchangedFrameSendsNothing, and the garbage would stay.
  renderer.Invalidate();
  term.Feed(renderer.Render(screen));
  ExpectShows(term, screen);
}

TEST(Renderer, ColoursAndGlyphs) {
  ScreenBuffer s;
  s.At(1, 1) = Cell{Cp437ToUnicode(0xC9), 0x1F};  // white on blue: ANSI 97 on 44
  s.At(2, 1) = Cell{'A', 0x4E};   // yellow on red: ANSI 93 on 41
  s.At(3, 1) = Cell{Cp437ToUnicode(0x01), 0x8A};  // blinking light green face
  Renderer renderer;
  const std::string out = renderer.Render(s);
  EXPECT_NE(out.find("\x1b[97;44m\xe2\x95\x94"), std::string::npos);
  EXPECT_NE(out.find("\x1b[93;41mA"), std::string::npos);
  EXPECT_NE(out.find("\x1b[5;92;40m\xe2\x98\xba"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?7l"), std::string::npos);
  EXPECT_EQ(AttributeSgr(0x07), "37;40");
  EXPECT_EQ(AttributeSgr(0xF1), "5;34;47");
}

TEST(Renderer, OnlyChangedSgrPartsAreSent) {
  ScreenBuffer s;
  for (Cell& c : s.Cells) c = Cell{' ', 0x17};
  Renderer renderer;
  renderer.Render(s);
  // Background 1 stays in force from the first frame, so 93 for yellow is sent without the 44 for
  // blue.
  s.At(10, 5) = Cell{'x', 0x1E};  // only the foreground differs
  const std::string out = renderer.Render(s);
  EXPECT_NE(out.find("\x1b[93mx"), std::string::npos) << out;
  EXPECT_EQ(out.find("44"), std::string::npos) << out;
}

TEST(Renderer, CursorShapeSequencesForTheTerminal) {
  ScreenBuffer s;
  s.Cursor.Start = 0, s.Cursor.End = 8;
  Renderer xterm;
  EXPECT_NE(xterm.Render(s).find("\x1b[1 q"), std::string::npos);
  s.Cursor.Start = 6, s.Cursor.End = 7;
  // Compared as a whole: with the cells and the cursor's place unchanged, the shape is all that
  // may be sent.
  EXPECT_EQ(xterm.Render(s), "\x1b[3 q");
  // The Linux console would print the "q" of DECSCUSR; it has a sequence of its own.
  Renderer linux_console(Renderer::CursorShapes::LinuxConsole);
  const std::string out = linux_console.Render(s);
  EXPECT_NE(out.find("\x1b[?2c"), std::string::npos);
  EXPECT_EQ(out.find(" q"), std::string::npos);
  s.Cursor.Start = 0, s.Cursor.End = 8;
  EXPECT_EQ(linux_console.Render(s), "\x1b[?6c");
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The message viewer's screen: text rows 2-24 of columns 1-79, scroll marks in column 80
// that stay where they are while the text scrolls, the bar on row `bar`.
ScreenBuffer ViewerScreen(int top, int bar) {
  ScreenBuffer s;
  for (int x = 1; x <= ScreenCols; ++x) s.At(x, 1) = s.At(x, 25) = Cell{Cp437ToUnicode(196), 0x17};
  for (int r = 2; r <= 24; ++r) {
    const int line = top + r - 2;
    const std::string text = "Line " + std::to_string(line) + " of a message, " +
                             std::string(static_cast<size_t>(line * 7 % 23), 'x') + " text";
    for (int x = 1; x < 80; ++x) {
      const size_t i = static_cast<size_t>(x - 1);
      s.At(x, r) = Cell{Cp437ToUnicode(static_cast<uint8_t>(i < text.size() ? text[i] : ' ')),                         static_cast<uint8_t>(r == bar ? 0x70 : 0x13)};
    }
    s.At(80, r) = Cell{Cp437ToUnicode(179), 0x17};
  }
  s.At(80, 2) = Cell{Cp437ToUnicode(24), 0x1E};
  s.At(80, 3) = Cell{Cp437ToUnicode(30), 0x1E};
  s.At(80, 23) = Cell{Cp437ToUnicode(31), 0x1E};
  s.At(80, 24) = Cell{Cp437ToUnicode(25), 0x1E};
  s.Cursor.Visible = false;
  return s;
}

TEST(Renderer, WithMarginsTheTextScrollsBesideTheMarks) {
  // Indexed by the margins flag: 0 without, 1 with. The first paint is not counted, only the
  // eleven one-line scrolls.
  size_t bytes[2] = {};
  for (const bool margins : {false, true}) {
    TerminalReplay term;
    Renderer renderer;
    renderer.UseMargins(margins);
    term.Feed(renderer.Render(ViewerScreen(1, 24)));
    for (int top = 2; top <= 12; ++top) {
      const ScreenBuffer screen = ViewerScreen(top, 24);
      const std::string out = renderer.Render(screen);
      term.Feed(out);
      ExpectShows(term, screen);
      if (margins) {
        // The end of DECSLRM with 79 as right margin, which keeps the scroll off the marks.
        EXPECT_NE(out.find(";79s"), std::string::npos) << top;  // column 80 stays
      }
      bytes[margins] += out.size();
    }
    // Back up, and the bar within the page.
    for (const auto& [top, bar] : {std::pair{5, 2}, std::pair{5, 3}, std::pair{4, 2}}) {
      const ScreenBuffer screen = ViewerScreen(top, bar);
      term.Feed(renderer.Render(screen));
      ExpectShows(term, screen);
    }
    if (HasFailure()) return;
  }
  // Both runs show the same screens, so the byte counts compare directly, and margins must make
  // the scrolling cheaper.
  EXPECT_LT(bytes[1], bytes[0]);
}

// The viewer's text scrolled up and down and its bar moved within the page, on every
// terminal: what is shown stays right; where terminfo has SU and SD the band scrolls
// without a cursor move, and where the terminal erases in the pen's background the
// pen is set first and the blanks the scroll opens are not written again.
TEST(Renderer, ViewerScrollsAndBarMovesOnEachTerminal) {
  const std::pair<int, int> frames[] = {{1, 24}, {2, 24}, {3, 24}, {2, 2},  {2, 3},  {2, 4},
                                        {2, 3},  {9, 3},  {8, 2},  {7, 2},  {7, 24}, {8, 24}};
  std::vector<std::pair<std::string, size_t>> totals;
  for (const TerminalProfile& t : TerminalProfiles()) {
    for (const bool margins : {false, true}) {
      if (margins && !t.margins) continue;
      SCOPED_TRACE(std::string(t.name) + (margins ? " with margins" : ""));
      TerminalReplay term;
      Renderer renderer(t.features);
      renderer.UseMargins(margins);
      size_t total = 0;
      bool first = true;
      for (const auto& [top, bar] : frames) {
        const ScreenBuffer screen = ViewerScreen(top, bar);
        const std::string out = renderer.Render(screen);
        term.Feed(out);
        ExpectShows(term, screen);
        if (!first) total += out.size();
        first = false;
        const size_t region = out.find("r\x1b[");
        if (region != std::string::npos && t.features.ScrollCounts) {
          const std::string_view rest = std::string_view(out).substr(region);
          EXPECT_TRUE(rest.starts_with("r\x1b[S") || rest.starts_with("r\x1b[T") ||
                      rest.find("s\x1b[S") < 12 || rest.find("s\x1b[T") < 12)
              << testing::PrintToString(out);
        }
      }
      totals.emplace_back(std::string(t.name) + (margins ? "+m" : ""), total);
      if (HasFailure()) return;
    }
  }
  // The same frames cost less on an xterm than with the renderer's defaults.
  size_t defaults = 0, xterm = 0;
  for (const auto& [name, total] : totals) {
    if (name == "default") defaults = total;
    if (name == "xterm-256color") xterm = total;
  }
  if (xterm != 0) {
    EXPECT_LT(xterm, defaults);
  }
}

// A bar that moves within the page on an xterm: the two rows shift by SD inside their
// region, and only the text that differs follows.
TEST(Renderer, ABarMovedWithinThePageOpensItsRowInThePen) {
  Renderer::Features f;
  f.ScrollCounts = f.BackgroundErase = true;
  TerminalReplay term;
  Renderer renderer(f);
  term.Feed(renderer.Render(ViewerScreen(5, 10)));
  const ScreenBuffer next = ViewerScreen(5, 11);
  const std::string out = renderer.Render(next);
  term.Feed(out);
  ExpectShows(term, next);
  // Rows 10 and 11 moved down in the text's background (the pen has it already), then
  // row 10's text without an erase of its blanks, and the bar's row from the cursor home.
  EXPECT_EQ(out.rfind("\x1b[10;11r\x1b[T\x1b[r\x1b[9B", 0), 0u) << testing::PrintToString(out);
  EXPECT_EQ(out.substr(0, out.find('\n')).find('X'), std::string::npos) << testing::PrintToString(out);
  // And back up, the pen left in the bar's colours: the text's pen comes before the
  // scroll, so that row 11 opens in its background.
  const ScreenBuffer back = ViewerScreen(5, 10);
  const std::string up = renderer.Render(back);
  term.Feed(up);
  ExpectShows(term, back);
  EXPECT_EQ(up.rfind("\x1b[36;44m\x1b[10;11r\x1b[S\x1b[r", 0), 0u) << testing::PrintToString(up);
}

}  // namespace
}  // namespace wx
