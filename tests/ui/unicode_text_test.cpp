// Unicode text on the screen and in the line input field: characters beyond code page 437,
// double-width characters at the edge of a region, typed characters that a message's
// character set has or lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui_services_fixture.h"
#include "platform/input_decoder.h"
#include "platform/input_event.h"
#include "ui/line_input.h"

namespace wx {
namespace {

class UnicodeTextTest : public test::UiServicesFixture {
 protected:
  // Keys one by one, 20 ms apart, as a user types them (keys typed ahead behind a cursor
  // key are dropped).
  void Slowly(const std::vector<InputEvent>& events) {
    uint64_t at = clock.NowMs();
    for (const InputEvent& e : events) term.Push(e, at += 20);
  }
  static InputEvent Typed(char32_t ch) { return CharacterKey(ch, false, false, false); }
};

TEST_F(UnicodeTextTest, WideCharactersTakeTwoCellsAndNeverHalfOfOne) {
  ASSERT_TRUE(con.SetRegion(11, 3, 20, 5));
  con.WriteChars(U"Жü中文abcd한");  // 한 does not fit in column 10: a blank, then the next line
  EXPECT_EQ(Chars(3, 11, 20), (std::u32string{U'Ж', U'ü', U'中', WideTail, U'文', WideTail, U'a',
                                               U'b', U'c', U'd'}));
  EXPECT_EQ(Chars(4, 11, 12), (std::u32string{U'한', WideTail}));
  EXPECT_EQ(con.WhereX(), 3);
  // Control characters show as their code page 437 glyphs, as in a code page 437 text.
  con.WriteChars(U"\x01");
  EXPECT_EQ(Ch(13, 4), 0x01);

  ASSERT_TRUE(con.SetRegion(1, 1, 80, 25));
  windows.FillCharsAt(1, 10, 80, 0xB3, 0x17);
  EXPECT_EQ(windows.WriteCharsAt(76, 10, U"ab中文", 0x1E), 5);  // 文 would cross the edge
  EXPECT_EQ(Chars(10, 76, 80), (std::u32string{U'a', U'b', U'中', WideTail, U' '}));
  EXPECT_EQ(Row(10, 76, 80), "ab?  ");  // the code page 437 reading of the same
}

TEST_F(UnicodeTextTest, TheFieldTakesWhatTheRuleTakesAndTellsWhatItRefuses) {
  LineField f;
  f.X = 2;
  f.Y = 2;
  f.Width = 10;
  f.Back = 1;
  f.Fore = 7;
  f.Fill = 0xB0;
  std::u32string refused;
  CharRule rule;
  rule.Takes = [](char32_t ch) { return ch >= 0x20 && ch != U'€'; };
  rule.Refused = [&refused](char32_t ch) { refused += ch; };
  // Old text selected: the first character typed replaces it. Backspace takes a whole
  // character, a double-width one included; the cursor stands after the text's cells.
  Slowly({Typed(U'Ж'), Typed(U'ü'), Typed(U'€'), Typed(U'中'), Typed(U'x'),
          InputEvent::Key(key::Backspace), InputEvent::Key(key::Left), Typed(U'文'),
          InputEvent::Key(key::Enter)});
  const CharLineResult r = LineInputChars(ui, f, U"old", rule);
  EXPECT_EQ(r.Text, U"Жü文中");
  EXPECT_EQ(r.End, InputEnd::Enter);
  EXPECT_EQ(refused, U"€");
  EXPECT_EQ(Chars(2, 2, 9), (std::u32string{U'Ж', U'ü', U'文', WideTail, U'中', WideTail,
                                             Cp437ToUnicode(0xB0), Cp437ToUnicode(0xB0)}));
}

TEST_F(UnicodeTextTest, AFullFieldTakesNoDoubleWideCharacterInItsLastCell) {
  LineField f;
  f.X = 1;
  f.Y = 1;
  f.Width = 4;
  f.Fill = ' ';
  CharRule rule;
  rule.Takes = [](char32_t ch) { return ch >= 0x20; };
  Slowly({InputEvent::Key(key::End), Typed(U'中'), Typed(U'文'), InputEvent::Key(key::Enter)});
  EXPECT_EQ(LineInputChars(ui, f, U"abc", rule).Text, U"abc");
}

TEST_F(UnicodeTextTest, TheCodePage437FieldPassesOverCharactersItHasNoFormFor) {
  LineField f;
  f.X = 1;
  f.Y = 1;
  f.Width = 10;
  for (int c = 32; c <= 255; ++c) f.Allowed.set(static_cast<size_t>(c));
  term.TypeChars(U"aЖü");
  term.Key(key::Enter);
  EXPECT_EQ(LineInput(ui, f, "").Text, "a\x81");
}

}  // namespace
}  // namespace wx
