#include "platform/vterm_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace wx {
namespace {

std::string RowText(const ScreenBuffer& s, int row) {
  std::string t;
  for (int col = 1; col <= ScreenCols; ++col) t += static_cast<char>(Cp437Shown(s.At(col, row).Ch));
  return t;
}

void WriteText(ScreenBuffer& s, int col, int row, const std::string& text, uint8_t attr) {
  for (unsigned char c : text) s.At(col++, row) = Cell{Cp437ToUnicode(c), attr};
}

std::string Trimmed(const std::string& s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

ScreenBuffer Copy(const VtermScreen& v) {
  ScreenBuffer out;
  v.CopyTo(out);
  return out;
}

TEST(VtermScreen, ReplayedScreenReadsBackCellForCell) {
  // Every byte but 0 (shown as a blank) in every kind of attribute: dark and bright
  // foregrounds, all backgrounds, blink.
  ScreenBuffer start;
  for (int i = 0; i < ScreenCells; ++i) {
    start.Cells[i].Ch = Cp437ToUnicode(static_cast<uint8_t>(i % 255 + 1));
    start.Cells[i].Attr = static_cast<uint8_t>((i * 7) % 256);
  }
  start.Cursor.Col = 17;
  start.Cursor.Row = 9;
  VtermScreen v(start, 0x07, nullptr);
  const ScreenBuffer back = Copy(v);
  for (int i = 0; i < ScreenCells; ++i) {
    ASSERT_EQ(back.Cells[i], start.Cells[i]) << "cell " << i;
  }
  EXPECT_EQ(back.Cursor, start.Cursor);
}

TEST(VtermScreen, OutputStartsAtTheCursorAndScrollsTheWholeScreen) {
  ScreenBuffer start;
  for (int row = 1; row <= 24; ++row) WriteText(start, 1, row, "Row " + std::to_string(row), 0x1E);
  start.Cursor.Col = 1;
  start.Cursor.Row = 25;
  VtermScreen v(start, 0x07, nullptr);
  v.Feed("one\r\ntwo\r\n");
  const ScreenBuffer s = Copy(v);
  EXPECT_EQ(RowText(s, 1).substr(0, 6), "Row 3 ");
  EXPECT_EQ(s.At(1, 1).Attr, 0x1E);
  EXPECT_EQ(RowText(s, 22).substr(0, 7), "Row 24 ");
  EXPECT_EQ(RowText(s, 23).substr(0, 4), "one ");
  EXPECT_EQ(RowText(s, 24).substr(0, 4), "two ");
  EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
  EXPECT_EQ(s.At(1, 23).Attr, 0x07);
  EXPECT_EQ(s.Cursor.Row, 25);
  EXPECT_EQ(s.Cursor.Col, 1);
}

struct ColorCase {
  uint8_t textAttr;
  const char* sgr;
  uint8_t attr;
};

TEST(VtermScreen, ColoursBecomeDosAttributes) {
  const ColorCase cases[] = {
      {0x07, "0", 0x07},
      {0x07, "31", 0x04},  // ANSI red is DOS 4
      {0x07, "34", 0x01},  // ANSI blue is DOS 1
      {0x07, "33", 0x06},
      {0x07, "1;31", 0x0C},  // bold on a dark colour brightens it
      {0x07, "91", 0x0C},
      {0x07, "1;91", 0x0C},  // already bright
      {0x07, "1", 0x0F},
      {0x07, "41", 0x47},
      {0x07, "7", 0x70},  // reverse swaps
      {0x07, "31;44;7", 0x41},
      {0x07, "1;7", 0x70},  // a bright colour as background loses its brightness
      {0x07, "5", 0x87},    // blink is bit 7
      {0x07, "32;5;1", 0x8A},
      {0x07, "38;5;9", 0x0C},    // indexed 8-15 are the bright ANSI colours
      {0x07, "38;5;226", 0x0E},  // others to the nearest: yellow
      {0x07, "38;5;16", 0x00},
      {0x07, "38;5;231", 0x0F},
      {0x07, "38;2;170;85;0", 0x06},  // brown
      {0x07, "38;2;90;90;250", 0x09},
      {0x07, "48;5;12", 0x17},  // bright blue background: blue
      {0x07, "31;39", 0x07},    // default foreground again
      {0x1E, "0", 0x1E},        // default colours are the text attribute
      {0x1E, "31", 0x14},
      {0x1E, "1", 0x1E},
      {0x1E, "7", 0x61},
      {0x1E, "42;49", 0x1E},
  };
  for (const ColorCase& c : cases) {
    ScreenBuffer start;
    VtermScreen v(start, c.textAttr, nullptr);
    v.Feed(std::string("\x1b[") + c.sgr + "mX\x1b[0mY");
    const ScreenBuffer s = Copy(v);
    EXPECT_EQ(Cp437Shown(s.At(1, 1).Ch), 'X') << c.sgr;
    EXPECT_EQ(s.At(1, 1).Attr, c.attr) << "SGR " << c.sgr << " on " << int(c.textAttr);
    EXPECT_EQ(s.At(2, 1).Attr, c.textAttr) << c.sgr;
  }
}

TEST(VtermScreen, CharactersBecomeCodePage437) {
  ScreenBuffer start;
  VtermScreen v(start, 0x07, nullptr);
  // a-umlaut, a frame corner, the face of a ^A kludge, a euro sign (none in code page
  // 437), a wide character and its right half, invalid UTF-8, a lone continuation byte.
  v.Feed("\xc3\xa4\xe2\x95\x94\xe2\x98\xba\xe2\x82\xac\xe4\xb8\xad|\xff|\x80|\xc3(|");
  const std::string row = RowText(Copy(v), 1);
  EXPECT_EQ(row.substr(0, 3), "\x84\xC9\x01");
  EXPECT_EQ(row.substr(3, 3), "?? ");
  EXPECT_EQ(row[6], '|');
  // Each bad sequence one '?'; the byte after a lead byte without its continuation stays.
  EXPECT_EQ(Trimmed(row.substr(7)), "?|?|?(|");
}

TEST(VtermScreen, UnknownSequencesChangeNoCell) {
  ScreenBuffer start;
  WriteText(start, 1, 2, "kept", 0x1F);
  start.Cursor = {1, 1, true, 6, 7};
  VtermScreen v(start, 0x07, nullptr);
  v.Feed("a\x1b[?9999h\x1b]0;a title\a\x1bP+q544e\x1b\\\x1b[99;99;99z\x1b[200~\x1b%Gb\x1b[=5qc");
  const ScreenBuffer s = Copy(v);
  EXPECT_EQ(RowText(s, 1).substr(0, 4), "abc ");
  EXPECT_EQ(RowText(s, 2).substr(0, 5), "kept ");
  EXPECT_EQ(s.At(1, 2).Attr, 0x1F);
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(s.At(col, 1).Attr, 0x07);
}

TEST(VtermScreen, CursorFollowsTheChild) {
  ScreenBuffer start;
  VtermScreen v(start, 0x07, nullptr);
  v.Feed("\x1b[12;40Hx\x1b[?25l");
  ScreenBuffer s = Copy(v);
  EXPECT_EQ(s.Cursor.Row, 12);
  EXPECT_EQ(s.Cursor.Col, 41);
  EXPECT_FALSE(s.Cursor.Visible);
  EXPECT_EQ(s.Cursor.Start, start.Cursor.Start);  // the shape stays ours
  v.Feed("\x1b[?25h\x1b[200;200H");
  s = Copy(v);
  EXPECT_TRUE(s.Cursor.Visible);
  EXPECT_EQ(s.Cursor.Row, 25);
  EXPECT_EQ(s.Cursor.Col, 80);
}

TEST(VtermScreen, QueriesAreAnsweredTowardsTheChild) {
  ScreenBuffer start;
  // Control bytes in our cells are glyphs (the arrow of 27), never sequences.
  WriteText(start, 1, 1, "\x1b[6n", 0x07);
  start.Cursor.Col = 10;
  start.Cursor.Row = 5;
  std::string sent;
  VtermScreen v(start, 0x07, [&](const char* b, size_t n) { sent.append(b, n); });
  EXPECT_EQ(sent, "");
  EXPECT_EQ(RowText(Copy(v), 1).substr(0, 4), "\x1b[6n");
  v.Feed("\x1b[6n");
  EXPECT_EQ(sent, "\x1b[5;10R");
}

struct KeyCase {
  InputEvent event;
  std::string bytes;
};

InputEvent Char(char32_t unicode, uint16_t code) {
  InputEvent e = InputEvent::Key(code);
  e.Unicode = unicode;
  return e;
}

TEST(VtermScreen, KeysReachTheChildAsAnXtermSendsThem) {
  const KeyCase cases[] = {
      {Char('a', key::Char('a')), "a"},
      {Char('A', key::Char('A')), "A"},
      {Char(0, 0x8400), "\xc3\xa4"},         // code page 437 a-umlaut typed without its Unicode
      {Char(U'\u20ac', 0), "\xe2\x82\xac"},  // a key the system has no code for
      {Char(U'\u20ac', key::OtherChar), "\xe2\x82\xac"},  // no code page 437 form
      {Char(U'\u0436', key::OtherChar), "\xd0\xb6"},
      {InputEvent::Key(key::Enter), "\r"},
      {InputEvent::Key(key::Esc), "\x1b"},
      {InputEvent::Key(key::Backspace), "\x7f"},
      {InputEvent::Key(key::Tab), "\t"},
      {InputEvent::Key(key::Tab, true), "\x1b[Z"},
      {InputEvent::Key(key::Ctrl('c'), false, true), "\x03"},
      {InputEvent::Key(key::Ctrl('a')), "\x01"},
      {InputEvent::Key(key::Ctrl('z'), false, true), "\x1a"},
      {InputEvent::Key(key::Up), "\x1b[A"},
      {InputEvent::Key(key::Down), "\x1b[B"},
      {InputEvent::Key(key::Right), "\x1b[C"},
      {InputEvent::Key(key::Left), "\x1b[D"},
      {InputEvent::Key(key::Up, true), "\x1b[1;2A"},
      {InputEvent::Key(key::Home), "\x1b[H"},
      {InputEvent::Key(key::End), "\x1b[F"},
      {InputEvent::Key(key::PgUp), "\x1b[5~"},
      {InputEvent::Key(key::PgDn), "\x1b[6~"},
      {InputEvent::Key(key::Ins), "\x1b[2~"},
      {InputEvent::Key(key::Del), "\x1b[3~"},
      {InputEvent::Key(key::F1), "\x1bOP"},
      {InputEvent::Key(key::F10), "\x1b[21~"},
      {InputEvent::Key(key::Alt('x'), false, false, true), "\x1bx"},
      {InputEvent::Key(key::Alt('q')), "\x1bq"},       // the DOS code alone says Alt
      {InputEvent::Key(0x1C00, false, true), "\x1c"},  // Ctrl-\ (quit)
      {InputEvent::Key(0x54), "\x1b[1;2P"},            // Shift-F1
      {InputEvent::Key(0x67), "\x1b[21;5~"},           // Ctrl-F10
      {InputEvent::Key(0x73), "\x1b[1;5D"},            // Ctrl-Left
      {InputEvent::Key(0x0F), "\x1b[Z"},               // Shift-Tab
      {InputEvent::Key(0x78),
       "\x1b"
       "1"},                                // Alt-1
      {InputEvent::Key(0x86), "\x1b[24~"},  // F12
      {InputEvent::Key(0xFF), ""},          // a character key that carries none
      {InputEvent::Mouse(InputEvent::Type::MousePress, 1, 3, 4), ""},
  };
  for (const KeyCase& c : cases) {
    ScreenBuffer start;
    std::string sent;
    VtermScreen v(start, 0x07, [&](const char* b, size_t n) { sent.append(b, n); });
    v.SendKey(c.event);
    EXPECT_EQ(sent, c.bytes) << "key code " << std::hex << c.event.Code;
  }
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// Plain text that scrolls off within one piece is left out of the emulation; the screen
// must come out the same as when every byte is emulated (one byte a piece leaves nothing
// out).
TEST(VtermScreen, TextLeftOutOfAFloodGivesTheSameScreen) {
  std::string lines;
  for (int i = 0; i < 400; ++i) {
    std::string line = "line " + std::to_string(i) + (i % 7 == 0 ? "\t|" : "") + ": ";
    line.append(static_cast<size_t>(i % 23 == 0 ? 170 : i * 7 % 30),
                static_cast<char>('a' + i % 26));
    if (i % 11 == 0) line += "\xc3\xa4\xe2\x95\x94 ab\bc";
    lines += line + (i % 5 == 0 ? "\n" : "\r\n");
  }
  std::string coloured;
  for (int i = 0; i < 300; ++i) {
    coloured += "\x1b[" + std::to_string(30 + i % 8) + ";4" + std::to_string(i % 3) + "mitem " +
                std::to_string(i) + (i % 9 == 0 ? "\x1b[0m" : "") + " of the list\x1b[1m!\r\n";
  }
  const std::string cases[] = {
      lines,
      "\x1b[1;33m" + lines,                                    // not plain from the start
      lines + "\x1b[2;10r" + lines.substr(0, 900) + "\x1b[H",  // plain, then not
      lines.substr(0, 3000) + "\x1b[44m" + lines,              // the pen in the fresh rows
      lines.substr(0, 5000) + "\x1b[?7l" + lines + "\x1b[?7h" + lines,
      "\xe2\x95" + lines + "\xc2\x9b" + "1;1H" + lines,  // a cut UTF-8 character; C1
      "\x0e" + lines,                                    // shift-out
      std::string("tail of a line") + "\r\n" + lines,
      coloured,  // the pen of the fresh rows
      coloured + "\x1b[38;5;200;48;2;1;2;3m" + lines + "\x1b[7m",
      lines + "\x1b[" + std::string(300, '1') + "m" + lines,  // too long to be a colour
      coloured.substr(0, 4000) + "\x1b[?25l" + coloured,
  };
  for (int startRow : {1, 13, 25}) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      ScreenBuffer start;  // full, so that a row the flood did not renew would show
      for (int row = 1; row <= ScreenRows; ++row)
        WriteText(start, 1, row, std::string(80, '#'), 0x1E);
      start.Cursor.Row = startRow;
      VtermScreen whole(start, 0x07, nullptr), bytewise(start, 0x07, nullptr);
      whole.Feed(cases[k]);
      for (char c : cases[k]) bytewise.Feed(&c, 1);
      const ScreenBuffer a = Copy(whole), b = Copy(bytewise);
      for (int i = 0; i < ScreenCells; ++i) {
        ASSERT_EQ(a.Cells[i], b.Cells[i]) << "case " << k << " row " << startRow << " cell " << i;
      }
      EXPECT_EQ(a.Cursor, b.Cursor) << "case " << k << " row " << startRow;
    }
  }
}

}  // namespace
}  // namespace wx
