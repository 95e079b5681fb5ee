// Screens that hold characters beyond code page 437: Cyrillic, double-width characters,
// halves of them left alone by a window drawn over them. Replayed through a terminal
// emulator, frame after frame, and read back cell by cell.
#include <gtest/gtest.h>

#include <random>

#include "harness/terminal_replay.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/scroll_finder.h"

namespace wx {
namespace {

using test::DescribeDifference;
using test::TerminalReplay;

constexpr char32_t Narrow[] = {U'a', U'Ж', U'ü', U'ő', U'€', 0x2550 /* ═ */, U' '};
constexpr char32_t Wide[] = {U'中', U'文', U'한', 0x1F600 /* 😀 */};

// What the terminal must show: a half of a double-width character without its other half
// is a blank; the right half has the colours of the left.
ScreenBuffer Shown(const ScreenBuffer& s) {
  ScreenBuffer out = s;
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenCols; ++c) {
      const char32_t ch = s.At(c, r).Ch;
      const bool head = ch != WideTail && CharWidth(ch) == 2;
      if (head && (c == ScreenCols || s.At(c + 1, r).Ch != WideTail)) out.At(c, r).Ch = ' ';
      if (ch == WideTail) {
        const char32_t before = c > 1 ? s.At(c - 1, r).Ch : U' ';
        if (before == WideTail || CharWidth(before) != 2)
          out.At(c, r).Ch = ' ';
        else
          out.At(c, r).Attr = s.At(c - 1, r).Attr;
      }
    }
  return out;
}

void Change(std::mt19937& rng, ScreenBuffer& s) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int row = pick(1, ScreenRows), col = pick(1, ScreenCols);
  const auto attr = static_cast<uint8_t>(pick(0, 1) ? 0x17 : 0x1E);
  switch (pick(0, 3)) {
    case 0:  // a double-width character, whole where there is room
      s.At(col, row) = Cell{Wide[pick(0, 3)], attr};
      if (col < ScreenCols) s.At(col + 1, row) = Cell{WideTail, attr};
      break;
    case 1:  // a narrow character, maybe over half of a wide one
      s.At(col, row) = Cell{Narrow[pick(0, 6)], attr};
      break;
    case 2:  // a run of text, as a line of a message
      for (int c = col; c <= std::min(ScreenCols, col + 20); ++c)
        s.At(c, row) = Cell{Narrow[pick(0, 6)], attr};
      break;
    default:  // a band scrolled by a row, as a list does
      if (row < ScreenRows)
        for (int c = 1; c <= ScreenCols; ++c) s.At(c, row) = s.At(c, row + 1);
      break;
  }
}

TEST(UnicodeCells, FramesOfWideAndForeignCharactersShowAsTheyShould) {
  for (const bool margins : {false, true}) {
    SCOPED_TRACE(margins ? "with margins" : "without");
    std::mt19937 rng(36);
    TerminalReplay term;
    Renderer renderer;
    renderer.UseMargins(margins);
    ScreenBuffer screen;
    for (Cell& c : screen.Cells) c = Cell{U' ', 0x17};
    for (int r = 1; r <= ScreenRows; ++r) screen.At(ScreenCols, r).Ch = Cp437ToUnicode(0xB3);
    term.Feed(renderer.Render(screen));
    for (int frame = 0; frame < 400; ++frame) {
      for (int n = 0; n < 3; ++n) Change(rng, screen);
      for (int r = 1; r <= ScreenRows; ++r) screen.At(ScreenCols, r) = Cell{Cp437ToUnicode(0xB3), 0x17};
      term.Feed(renderer.Render(screen));
      const auto snap = term.Snapshot();
      ASSERT_EQ(DescribeDifference(Shown(screen), snap.screen), "") << "frame " << frame;
      ASSERT_EQ(snap.unmapped, 0) << "frame " << frame;
    }
  }
}

TEST(UnicodeCells, GlyphsOfCodePage437AreOneCellWideAndKeepTheirBytes) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(CharWidth(Cp437ToUnicode(static_cast<uint8_t>(b))), 1) << b;
  ScreenBuffer s;
  s.At(1, 1).Ch = U'Ж';
  s.At(2, 1).Ch = U'中';
  s.At(3, 1).Ch = WideTail;
  s.At(4, 1).Ch = 0x9B;  // a C1 control never reaches the terminal as one
  Renderer renderer;
  const std::string out = renderer.Render(s);
  EXPECT_NE(out.find("\xD0\x96\xE4\xB8\xAD\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos);
}

TEST(UnicodeCells, ALatin1TerminalGetsItsOwnBytesAndAQuestionMarkForTheRest) {
  Renderer::Features f;
  f.Charset = "ISO-8859-1";
  Renderer renderer(f);
  ScreenBuffer s;
  s.At(1, 1).Ch = 0xC3;  // Ã: a character of latin-1 without a code page 437 form
  s.At(2, 1).Ch = U'Ж';
  const std::string out = renderer.Render(s);
  EXPECT_NE(out.find("\xC3?"), std::string::npos);
}

TEST(UnicodeCells, MarginsNeverCutADoubleWideCharacter) {
  // A list in columns 2 to 79 scrolls by a row; a wide character at columns 1-2 of a row
  // would be cut by a left margin at column 2, so the scroll takes all columns or none.
  ScreenBuffer from, to;
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 2; c < ScreenCols; ++c) from.At(c, r).Ch = static_cast<char32_t>('a' + (r * 7 + c) % 26);
  from.At(1, 10).Ch = U'中';
  from.At(2, 10).Ch = WideTail;
  for (int r = 2; r <= ScreenRows; ++r)
    for (int c = 2; c < ScreenCols; ++c) to.At(c, r - 1) = from.At(c, r);
  for (int r = 1; r <= ScreenRows; ++r) to.At(1, r) = from.At(1, r);
  to.At(2, 10).Ch = WideTail;
  const auto scroll = FindRowScroll(from, to, true);
  if (scroll) {
    EXPECT_NE(scroll->Left, 2);
  }
}

}  // namespace
}  // namespace wx
