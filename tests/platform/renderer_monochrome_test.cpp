// Without colours (a terminal whose terminfo has none, or NO_COLOR) the renderer sends no
// colour at all: every SGR it writes is made of reset, bold, dim, blink and reverse, a
// coloured background shows as reverse video, a bright foreground as bold. Without the
// scroll and column sequences in the terminal's entry it keeps to what remains.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

#include "platform/cp437.h"
#include "harness/terminal_replay.h"
#include "platform/renderer.h"

namespace wx {
namespace {

// Every SGR parameter in the byte stream, and whether CHA or DECSTBM were used.
struct Stream {
  std::set<int> sgr;
  bool cha = false, margins = false;
};

Stream Read(const std::string& bytes) {
  Stream s;
  static const std::regex csi("\x1b\\[([0-9;?]*)([A-Za-z])");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), csi); it != std::sregex_iterator();
       ++it) {
    const std::string params = (*it)[1], final = (*it)[2];
    if (final == "G") s.cha = true;
    if (final == "r") s.margins = true;
    if (final != "m") continue;
    std::stringstream list(params);
    for (std::string p; std::getline(list, p, ';');) s.sgr.insert(p.empty() ? 0 : std::stoi(p));
  }
  return s;
}

Renderer::Features Mono() {
  Renderer::Features f;
  f.Colors = Renderer::ColorMode::Monochrome;
  f.ScrollRows = false;  // as on a VT100
  f.ColumnMoves = false;
  return f;
}

TEST(MonochromeRenderer, NoColourSequencesAndEveryCharacterInPlace) {
  std::mt19937 rng(7);
  Renderer renderer(Mono());
  test::TerminalReplay term;
  ScreenBuffer screen;
  std::string all;
  for (int frame = 0; frame < 40; ++frame) {
    for (int n = 0; n < 200; ++n) {
      Cell& c = screen.Cells[rng() % screen.Cells.size()];
      c = Cell{Cp437ToUnicode(static_cast<uint8_t>(32 + rng() % 95)), static_cast<uint8_t>(rng())};
    }
    if (frame % 10 == 0) {  // a band of rows moves up, as a scrolled list does
      for (int r = 5; r < 20; ++r)
        for (int x = 1; x <= ScreenCols; ++x) screen.At(x, r) = screen.At(x, r + 1);
    }
    const std::string bytes = renderer.Render(screen);
    all += bytes;
    term.Feed(bytes);
    const ScreenBuffer shown = term.Snapshot().screen;
    for (int row = 1; row <= ScreenRows; ++row)
      for (int col = 1; col <= ScreenCols; ++col)
        ASSERT_EQ(shown.At(col, row).Ch, screen.At(col, row).Ch) << col << "," << row;
  }
  const Stream s = Read(all);
  for (int p : s.sgr) EXPECT_TRUE(p == 0 || p == 1 || p == 2 || p == 5 || p == 7) << p;
  EXPECT_FALSE(s.cha);
  EXPECT_FALSE(s.margins);
}

TEST(MonochromeRenderer, BarsAreReverseHotLettersBold) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "0"}, {0x13, "0;7"}, {0x70, "0;7"}, {0x0F, "0;1"}, {0x7F, "0;1;7"},
      {0x08, "0;2"}, {0x8E, "0;1;5"}, {0x4E, "0;1;7"},
  };
  for (const Case& c : cases) EXPECT_EQ(MonochromeSgr(c.attr, true), c.sgr) << int(c.attr);
  EXPECT_EQ(MonochromeSgr(0x08, false), "0");  // no dim on this terminal: plain

  // A menu row: plain text, then the bar with its hot letter.
  Renderer renderer(Mono());
  ScreenBuffer screen;
  screen.At(1, 1) = Cell{'E', 0x0F};
  screen.At(2, 1) = Cell{'d', 0x07};
  screen.At(3, 2) = Cell{'S', 0x7F};
  screen.At(4, 2) = Cell{'i', 0x70};
  const std::string bytes = renderer.Render(screen);
  EXPECT_NE(bytes.find("\x1b[0;1mE\x1b[0md"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[0;1;7mS\x1b[0;7mi"), std::string::npos);
}

}  // namespace
}  // namespace wx
