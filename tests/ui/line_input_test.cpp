#include "ui/line_input.h"

#include <map>
#include <vector>

#include "common/ui_services_fixture.h"

namespace wx {
namespace {

enum class FieldKind { Editor, GroupName, Digits };

struct FieldSetup {
  int maxLen;
  uint8_t fill;
  bool upCase;
  CharSet allowed;
};

FieldSetup FieldFor(FieldKind kind) {
  CharSet printable;
  for (int c = 32; c <= 255; ++c) printable.set(static_cast<size_t>(c));
  switch (kind) {
    case FieldKind::Editor:
      return {78, 0xB0, false, printable};
    case FieldKind::GroupName:
      return {10, 0xB1, true,
              Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")};
    case FieldKind::Digits:
      return {5, 0xB1, false, Chars("0123456789")};
  }
  return {};
}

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
    uint16_t end;
  } cases[] = {
      // The old text is selected: a typed character replaces it, a movement keeps it.
      {FieldKind::Editor, "abc", "x<Enter>", "x", 13},
      {FieldKind::Editor, "abc", "<Right>x<Enter>", "abcx", 13},
      {FieldKind::Editor, "abc", "<Left>x<Enter>", "abxc", 13},
      {FieldKind::Editor, "abc", "<Home>x<End>y<Enter>", "xabcy", 13},
      {FieldKind::Editor, "abc", "<Home><Right><Del><Enter>", "ac", 13},
      {FieldKind::Editor, "abc", "<End><Del><Enter>", "abc", 13},
      {FieldKind::Editor, "abc", "<BS><Enter>", "ab", 13},
      {FieldKind::Editor, "abc", "<Home><BS><Enter>", "abc", 13},
      {FieldKind::Editor, "abc", "<Left><BS><BS><BS>z<Enter>", "zc", 13},
      {FieldKind::Editor, "abc", "<^Y><Enter>", "", 13},
      {FieldKind::Editor, "abc", "<^Y>zz<BS><Enter>", "z", 13},
      {FieldKind::Editor, "abc", "<^O><Up><F1><Enter>", "abc", 13},
      {FieldKind::Editor, "abc", "x<Tab>", "x", 9},
      {FieldKind::Editor, "", "ok<Tab>", "ok", 9},
      // Esc gives back the old text whatever was changed.
      {FieldKind::Editor, "abc", "<Right>de<Home><Del><Esc>", "abc", 27},
      {FieldKind::Editor, "abc", "<^Y><Esc>", "abc", 27},
      // Keys outside the set are dropped; "+", "-", "H" and "P" are always taken.
      {FieldKind::Editor, "", "<^A>x<Enter>", "x", 13},
      {FieldKind::GroupName, "", "a-b!<Enter>", "A-B", 13},
      {FieldKind::GroupName, "", "a b.c<Enter>", "ABC", 13},
      {FieldKind::Digits, "", "1H2P+h-<Enter>", "1H2P+", 13},
      // The limit: characters beyond it are ignored in both modes, until one is deleted.
      {FieldKind::GroupName, "", "abcdefghijkl<Enter>", ten, 13},
      {FieldKind::GroupName, ten, "<Right>k<Enter>", ten, 13},
      {FieldKind::GroupName, ten, "<Ins><Home>k<Enter>", ten, 13},
      {FieldKind::GroupName, ten, "<Home><Del>k<Enter>", "KBCDEFGHIJ", 13},
      {FieldKind::GroupName, ten, "<End><BS>kl<Enter>", "ABCDEFGHIK", 13},
      // Overwrite replaces, appends at the end, and does not use up the limit.
      {FieldKind::GroupName, "ABCDEFGH", "<Ins><Home>xyz<Enter>", "XYZDEFGH", 13},
      {FieldKind::GroupName, "ABCDEFGHI", "<Ins><Home>xy<End>z0<Enter>", "XYCDEFGHIZ", 13},
      {FieldKind::Editor, "ab", "<Ins><End>cd<Ins><Home>e<Enter>", "eabcd", 13},
      // Ins, like every extended key, ends the selection.
      {FieldKind::Editor, "abc", "<Ins>xy<Enter>", "abcxy", 13},
      // An old text longer than the limit stays whole until replaced or shortened.
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "<Right>x<Enter>", "ABCDEFGHIJKLM", 13},
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "<BS>x<Enter>", "ABCDEFGHIJKL", 13},
      {FieldKind::GroupName, "ABCDEFGHIJKLM", "x<Enter>", "X", 13},
      // Keys waiting behind an extended key are thrown away; the last one still counts.
      {FieldKind::Editor, "abc", "[<Left><Left>]x<Enter>", "abxc", 13},
      {FieldKind::Editor, "abc", "[<Right>xy<Enter>]", "abc", 13},
      {FieldKind::Editor, "abc", "[<Home>x<Esc>]", "abc", 27},
      {FieldKind::Editor, "abc", "[<Home>x<Tab>]", "abc", 9},
      {FieldKind::Editor, "abc", "[<Home><End>]x<Enter>", "xabc", 13},
  };
  for (const auto& c : cases) {
    const FieldSetup f = FieldFor(c.field);
    Script(term, clock, c.keys);
    std::string dest = "stale";
    const uint16_t end =
        LineInput(ui, dest, c.initial, f.maxLen, 2, 2, 1, 7, f.fill, f.upCase, f.allowed);
    EXPECT_EQ(dest, c.text) << c.initial << " + " << c.keys;
    EXPECT_EQ(end, c.end) << c.initial << " + " << c.keys;
    EXPECT_EQ(term.Pending(), 0u) << c.keys;
    kbd.FlushKeyboard();
  }
}

TEST_F(LineInputTest, FieldColoursFillAndCursor) {
  con.SetRegion(1, 3, 80, 22);
  con.SetTextAttr(0x70);
  const FieldSetup f = FieldFor(FieldKind::Editor);
  // At the start: the old text inverted, the rest of the 78 cells filled.
  Script(term, clock, "<Right>x<Ins><Left><Left>y<Enter>");
  std::string dest;
  const uint16_t end = LineInput(ui, dest, "abc", f.maxLen, 1, 5, 1, 7, f.fill, false, f.allowed);
  EXPECT_EQ(end, 13);
  EXPECT_EQ(dest, "abyx");
  EXPECT_EQ(Row(7, 1, 4), "abyx");
  EXPECT_EQ(Attr(1, 7), 0x17);
  EXPECT_EQ(Attr(4, 7), 0x17);
  EXPECT_EQ(Row(7, 5, 78), std::string(74, '\xB0'));
  EXPECT_EQ(Attr(78, 7), 0x17);
  EXPECT_EQ(Ch(79, 7), ' ');
  EXPECT_EQ(con.TextAttr(), 0x07);  // background black at the end, the text colour stays
  EXPECT_FALSE(con.Screen().cursor.IsBlock());
  EXPECT_EQ(con.WhereX(), 4);
  EXPECT_EQ(con.WhereY(), 5);
}

TEST_F(LineInputTest, WhatTheUserSeesAfterEachKey) {
  const FieldSetup f = FieldFor(FieldKind::GroupName);
  const uint8_t back = colors.BorderColor >> 4, fore = colors.HighlightColor & 15;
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
    std::string dest;
    LineInput(ui, dest, "OLD", f.maxLen, 2, 2, back, fore, f.fill, true, f.allowed);
    const ScreenBuffer& shown = term.Presented();
    std::string cells;
    for (int x = 2; x <= 11; ++x) {
      const uint8_t ch = shown.At(x, 2).ch;
      cells.push_back(ch == 0xB1 ? '.' : static_cast<char>(ch));
    }
    EXPECT_EQ(cells, s.shown) << "after " << keys;
    EXPECT_EQ(shown.At(2, 2).attr, s.firstAttr) << "after " << keys;
    EXPECT_EQ(shown.At(11, 2).attr, normal) << "after " << keys;
    EXPECT_EQ(shown.At(12, 2).ch, ' ') << "after " << keys;
    EXPECT_EQ(shown.cursor.col, s.cursorX) << "after " << keys;
    EXPECT_EQ(shown.cursor.row, 2) << "after " << keys;
    EXPECT_EQ(shown.cursor.IsBlock(), s.block) << "after " << keys;
  }
}

TEST_F(LineInputTest, AnOverLongOldTextIsShownWholeAndClearedWhole) {
  const FieldSetup f = FieldFor(FieldKind::GroupName);
  Script(term, clock, "<BS><BS><^Y><Enter>");
  std::string dest;
  EXPECT_EQ(LineInput(ui, dest, "ABCDEFGHIJKLMN", f.maxLen, 2, 2, 1, 15, f.fill, true, f.allowed),
            13);
  EXPECT_EQ(dest, "");
  // Emptied over the whole width the old text had, so none of it is left standing.
  EXPECT_EQ(Row(2, 2, 16), std::string(14, '\xB1') + " ");
  con.Screen() = ScreenBuffer{};
  Script(term, clock, "<BS><BS><Enter>");
  EXPECT_EQ(LineInput(ui, dest, "ABCDEFGHIJKLMN", f.maxLen, 2, 2, 1, 15, f.fill, true, f.allowed),
            13);
  EXPECT_EQ(dest, "ABCDEFGHIJKL");
  // The two cells the text gave up show fill, not what stood there before.
  EXPECT_EQ(Row(2, 2, 16), "ABCDEFGHIJKL\xB1\xB1 ");
}

}  // namespace
}  // namespace wx
