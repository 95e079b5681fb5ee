#include "ui/line_input.h"

#include <map>
#include <vector>

#include "common/ui_services_fixture.h"
#include "platform/cp437.h"

namespace wx {
namespace {

enum class FieldKind { Editor, GroupName, Digits };

// The fields of the message editor and the group name prompt, and one of digits, at (2, 2)
// in blue and light grey.
LineField FieldFor(FieldKind kind) {
  LineField f;
  f.X = 2;
  f.Y = 2;
  f.Back = 1;
  f.Fore = 7;
  f.Fill = 0xB1;
  switch (kind) {
    case FieldKind::Editor:
      f.Width = 78;
      f.Fill = 0xB0;
      for (int c = 32; c <= 255; ++c) f.Allowed.set(static_cast<size_t>(c));
      break;
    case FieldKind::GroupName:
      f.Width = 10;
      f.UpperCase = true;
      f.Allowed = Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
      break;
    case FieldKind::Digits:
      f.Width = 5;
      f.Allowed = Chars("0123456789");
      break;
  }
  return f;
}

constexpr InputEnd Enter = InputEnd::Enter, Tab = InputEnd::Tab, Esc = InputEnd::Escape;

// Keys as written in the table: plain characters are typed, <Name> is a named key, and
// keys inside [ ] are typed ahead together; all others come one by one, 20 ms apart.
void Script(TestTerminal& term, TestClock& clock, const std::string& keys) {
  static const std::map<std::string, uint16_t> named = {
      {"Home", key::Home},    {"End", key::End},      {"Left", key::Left},    {"Right", key::Right},
      {"Up", key::Up},        {"Ins", key::Ins},      {"Del", key::Del},      {"F1", key::F1},
      {"BS", key::Backspace}, {"Tab", key::Tab},      {"Enter", key::Enter},  {"Esc", key::Esc},
      {"^Y", key::Ctrl('y')}, {"^O", key::Ctrl('o')}, {"^A", key::Ctrl('a')},
  };
  uint64_t at = clock.NowMs();
  bool together = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    uint16_t code;
    if (keys[i] == '[' || keys[i] == ']') {
      together = keys[i] == '[';
      at += 20;
      continue;
    }
    if (keys[i] == '<') {
      const size_t end = keys.find('>', i);
      code = named.at(keys.substr(i + 1, end - i - 1));
      i = end;
    } else {
      code = key::Char(static_cast<unsigned char>(keys[i]));
    }
    if (!together) at += 20;
    term.Push(InputEvent::Key(code), at);
  }
}

using LineInputTest = test::UiServicesFixture;

TEST_F(LineInputTest, EditingRules) {
  const std::string ten = "ABCDEFGHIJ";
  struct Case {
    FieldKind field;
    std::string initial;
    std::string keys;
    std::string text;
    InputEnd end;
  } cases[] = {
      // The old text is selected: a typed character replaces it, a movement keeps it.
      {FieldKind::Editor, "abc", "x<Enter>", "x", Enter},
      {FieldKind::Editor, "abc", "<Right>x<Enter>", "abcx", Enter},
      {FieldKind::Editor, "abc", "<Left>x<Enter>", "abxc", Enter},
      {FieldKind::Editor, "abc", "<Home>x<End>y<Enter>", "xabcy", Enter},
      {FieldKind::Editor, "abc", "<Home><Right><Del><Enter>", "ac", Enter},
      {FieldKind::Editor, "abc", "<End><Del><Enter>", "abc", Enter},
      {FieldKind::Editor, "abc", "<BS><Enter>", "ab", Enter},
      {FieldKind::Editor, "abc", "<Home><BS><Enter>", "abc", Enter},
      {FieldKind::Editor, "abc", "<Left><BS><BS><BS>z<Enter>", "zc", Enter},
      {FieldKind::Editor, "abc", "<^Y><Enter>", "", Enter},
      {FieldKind::Editor, "abc", "<^Y>zz<BS><Enter>", "z", Enter},
      {FieldKind::Editor, "abc", "<^O><Up><F1><Enter>", "abc", Enter},
      {FieldKind::Editor, "abc", "x<Tab>", "x", Tab},
      {FieldKind::Editor, "", "ok<Tab>", "ok", Tab},
      // Esc gives back the old text whatever was changed.
      {FieldKind::Editor, "abc", "<Right>de<Home><Del><Esc>", "abc", Esc},
      {FieldKind::Editor, "abc", "<^Y><Esc>", "abc", Esc},
      // Keys outside the set are dropped; "+", "-", "H" and "P" are always taken.
      {FieldKind::Editor, "", "<^A>x<Enter>", "x", Enter},
      {FieldKind::GroupName, "", "a-b!<Enter>", "A-B", Enter},
      {FieldKind::GroupName, "", "a b.c<Enter>", "ABC", Enter},
      {FieldKind::Digits, "", "1H2P+h-<Enter>", "1H2P+", Enter},
      // The limit: characters beyond it are ignored in both modes, until one is deleted.
      {FieldKind::GroupName, "", "abcdefghijkl<Enter>", ten, Enter},
      {FieldKind::GroupName, ten, "<Right>k<Enter>", ten, Enter},
      {FieldKind::GroupName, ten, "<Ins><Home>k<Enter>", ten, Enter},
      {FieldKind::GroupName, ten, "<Home><Del>k<Enter>", "KBCDEFGHIJ", Enter},
      {FieldKind::GroupName, ten, "<End><BS>kl<Enter>", "ABCDEFGHIK", Enter},
      // Overwrite replaces, appends at the end, and does not use up the limit.
      {FieldKind::GroupName, "ABCDEFGH", "<Ins><Home>xyz<Enter>", "XYZDEFGH", Enter},
      {FieldKind::GroupName, "ABCDEFGHI", "<Ins><Home>xy<End>z0<Enter>", "XYCDEFGHIZ", Enter},
      {FieldKind::Editor, "ab", "<Ins><End>cd<Ins><Home>e<Enter>", "eabcd", Enter},
      // Ins, like every extended key, ends the selection.
      {FieldKind::Editor, "abc", "<Ins>xy<Enter>", "abcxy", Enter},
      // An old text longer than the limit stays whole until replaced or shortened.
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "<Right>x<Enter>", "ABCDEFGHIJKLM", Enter},
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "<BS>x<Enter>", "ABCDEFGHIJKL", Enter},
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "x<Enter>", "X", Enter},
      // Keys waiting behind an extended key are thrown away; the last one still counts.
      {FieldKind::Editor, "abc", "[<Left><Left>]x<Enter>", "abxc", Enter},
      {FieldKind::Editor, "abc", "[<Right>xy<Enter>]", "abc", Enter},
      {FieldKind::Editor, "abc", "[<Home>x<Esc>]", "abc", Esc},
      {FieldKind::Editor, "abc", "[<Home>x<Tab>]", "abc", Tab},
      {FieldKind::Editor, "abc", "[<Home><End>]x<Enter>", "xabc", Enter},
  };
  for (const auto& c : cases) {
    Script(term, clock, c.keys);
    const LineInputResult r = LineInput(ui, FieldFor(c.field), c.initial);
    EXPECT_EQ(r.Text, c.text) << c.initial << " + " << c.keys;
    EXPECT_EQ(r.End, c.end) << c.initial << " + " << c.keys;
    EXPECT_EQ(term.Pending(), 0u) << c.keys;
    kbd.FlushKeyboard();
  }
}

TEST_F(LineInputTest, FieldColoursFillAndCursor) {
  con.SetRegion(1, 3, 80, 22);
  con.SetTextAttr(0x70);
  LineField f = FieldFor(FieldKind::Editor);
  f.X = 1;
  f.Y = 5;
  // At the start: the old text inverted, the rest of the 78 cells filled.
  Script(term, clock, "<Right>x<Ins><Left><Left>y<Enter>");
  const LineInputResult r = LineInput(ui, f, "abc");
  EXPECT_EQ(r.End, Enter);
  EXPECT_EQ(r.Text, "abyx");
  EXPECT_EQ(Row(7, 1, 4), "abyx");
  EXPECT_EQ(Attr(1, 7), 0x17);
  EXPECT_EQ(Attr(4, 7), 0x17);
  EXPECT_EQ(Row(7, 5, 78), std::string(74, '\xB0'));
  EXPECT_EQ(Attr(78, 7), 0x17);
  EXPECT_EQ(Ch(79, 7), ' ');
  EXPECT_EQ(con.TextAttr(), 0x07);  // background black at the end, the text colour stays
  EXPECT_FALSE(con.Screen().Cursor.IsBlock());
  EXPECT_EQ(con.WhereX(), 4);
  EXPECT_EQ(con.WhereY(), 5);
}

TEST_F(LineInputTest, WhatTheUserSeesAfterEachKey) {
  LineField f = FieldFor(FieldKind::GroupName);
  const uint8_t back = colors.BorderColor >> 4, fore = colors.HighlightColor & 15;
  f.Back = back;
  f.Fore = fore;
  const uint8_t normal = static_cast<uint8_t>((back << 4) | fore);
  const uint8_t inverted = static_cast<uint8_t>(((fore & 7) << 4) | back);  // 3 bits of background
  struct Step {
    std::string keys;   // typed after the keys of the steps before
    std::string shown;  // the 10 field cells, fill as '.'
    uint8_t firstAttr;
    int cursorX;  // screen column
    bool block;
  } steps[] = {
      {"", "OLD.......", inverted, 5, false},
      {"<Ins>", "OLD.......", normal, 5, true},
      {"<Home>", "OLD.......", normal, 2, true},
      {"x", "XLD.......", normal, 3, true},
      {"<Ins><End>yz", "XLDYZ.....", normal, 7, false},
      {"<Home><Del>", "LDYZ......", normal, 2, false},
      {"<End><BS>", "LDY.......", normal, 5, false},
      {"<^Y>", "..........", normal, 2, false},
      {"q", "Q.........", normal, 3, false},
  };
  std::string keys;
  for (const auto& s : steps) {
    // Each run types the keys so far and waits before Enter: the screen shown while it
    // waits is what the user sees after them.
    keys += s.keys;
    con.Screen() = ScreenBuffer{};
    Script(term, clock, keys + "<Enter>");
    LineInput(ui, f, "OLD");
    const ScreenBuffer& shown = term.Presented();
    std::string cells;
    for (int x = 2; x <= 11; ++x) {
      const uint8_t ch = Cp437Shown(shown.At(x, 2).Ch);
      cells.push_back(ch == 0xB1 ? '.' : static_cast<char>(ch));
    }
    EXPECT_EQ(cells, s.shown) << "after " << keys;
    EXPECT_EQ(shown.At(2, 2).Attr, s.firstAttr) << "after " << keys;
    EXPECT_EQ(shown.At(11, 2).Attr, normal) << "after " << keys;
    EXPECT_EQ(Cp437Shown(shown.At(12, 2).Ch), ' ') << "after " << keys;
    EXPECT_EQ(shown.Cursor.Col, s.cursorX) << "after " << keys;
    EXPECT_EQ(shown.Cursor.Row, 2) << "after " << keys;
    EXPECT_EQ(shown.Cursor.IsBlock(), s.block) << "after " << keys;
  }
}

TEST_F(LineInputTest, AnOverLongOldTextIsShownWholeAndClearedWhole) {
  LineField f = FieldFor(FieldKind::GroupName);
  f.Fore = 15;
  Script(term, clock, "<BS><BS><^Y><Enter>");
  LineInputResult r = LineInput(ui, f, "ABCDEFGHIJKLMN");
  EXPECT_EQ(r.End, Enter);
  EXPECT_EQ(r.Text, "");
  // Emptied over the whole width the old text had, so none of it is left standing.
  EXPECT_EQ(Row(2, 2, 16), std::string(14, '\xB1') + " ");
  con.Screen() = ScreenBuffer{};
  Script(term, clock, "<BS><BS><Enter>");
  r = LineInput(ui, f, "ABCDEFGHIJKLMN");
  EXPECT_EQ(r.End, Enter);
  EXPECT_EQ(r.Text, "ABCDEFGHIJKL");
  // The two cells the text gave up show fill, not what stood there before.
  EXPECT_EQ(Row(2, 2, 16), "ABCDEFGHIJKL\xB1\xB1 ");
}

}  // namespace
}  // namespace wx
