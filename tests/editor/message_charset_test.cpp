// Messages in the character sets their CHRS kludge names: what the viewer shows of a known
// line, and one edit saved, byte for byte; bytes not valid in the set; a character the
// set lacks; the kludge in the forms met in the wild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/input_decoder.h"
#include "support/message_charset.h"

namespace wx {
namespace {

using testutil::DosText;

class MessageCharsetTest : public test::EditorFixture {
 protected:
  // The cells of text row k (screen row k + 1) as Unicode, double-width ones once.
  std::u32string ShownChars(int k, int cells) const {
    std::u32string s;
    for (int x = 1; x <= cells; ++x) {
      const char32_t ch = term.Presented().At(x, k + 1).Ch;
      if (ch != WideTail) s += ch;
    }
    return s;
  }
  static int CellsOf(std::u32string_view s) {
    int n = 0;
    for (const char32_t ch : s) n += CharWidth(ch);
    return n;
  }
  // Edits text row `row`: E, End, the characters one by one, Enter; then leaves, saving.
  void EditRowAndSave(int row, std::u32string_view typed) {
    std::vector<InputEvent> keys;
    for (int k = 1; k < row; ++k) keys.push_back(K(key::Down));
    keys.push_back(K('E' << 8));
    keys.push_back(K(key::End));
    for (const char32_t ch : typed) keys.push_back(CharacterKey(ch, false, false, false));
    keys.push_back(K(key::Enter));
    EditThenLeave(keys, 'y');
  }
};

struct CharsetCase {
  const char* Kludge;   // the CHRS line's value
  std::string Known;    // the known line in the set's bytes
  std::u32string Shown;  // what the viewer shows of it
  char32_t Typed;       // a character typed at its end
  std::string TypedBytes;
};

const std::vector<CharsetCase>& Cases() {
  static const std::vector<CharsetCase> cases = {
      {"CP437 2", "Gr\x81\xE1\x65", U"Grüße", U'é', "\x82"},
      {"IBMPC 2", "Gr\x81\xE1\x65", U"Grüße", U'é', "\x82"},
      {"CP850 2", "\x9Dre", U"Øre", U'ø', "\x9B"},
      {"CP852 2", "\x9D\xA2\x64\xAB", U"Łódź", U'ś', "\x98"},
      {"CP866 2", "\x8F\xE0\xA8\xA2\xA5\xE2", U"Привет", U'ж', "\xA6"},
      {"CP1250 2", "\xA3\xF3\x64\x9F", U"Łódź", U'ś', "\x9C"},
      {"CP1251 2", "\xCF\xF0\xE8\xE2\xE5\xF2", U"Привет", U'ж', "\xE6"},
      {"CP1252 2", "\x80uro", U"€uro", U'é', "\xE9"},
      {"LATIN-1 2", "Gr\xFC\xDF\x65", U"Grüße", U'é', "\xE9"},
      {"LATIN-2 2", "\xA3\xF3\x64\xBC", U"Łódź", U'ś', "\xB6"},
      {"KOI8-R 2", "\xF0\xD2\xC9\xD7\xC5\xD4", U"Привет", U'ж', "\xD6"},
      {"UTF-8 4",
       "Gr\xC3\xBC\xC3\x9F\x65, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82! \xE4\xB8\xAD\xE6\x96\x87",
       U"Grüße, Привет! 中文", U'ж', "\xD0\xB6"},
  };
  return cases;
}

TEST_F(MessageCharsetTest, EveryCharsetIsShownAndEditedInItsOwnBytes) {
  for (const CharsetCase& c : Cases()) {
    SCOPED_TRACE(c.Kludge);
    const std::vector<std::string> lines = {std::string("\x01") + "CHRS: " + c.Kludge,
                                            "\x01MSGID: 2:5020/1 12345678", c.Known, "--- test"};
    WriteMessage(lines);
    EditAndLook();
    EXPECT_EQ(ShownChars(3, CellsOf(c.Shown)), c.Shown);
    EXPECT_EQ(Shown(2, 1, 1), "\x01");  // the kludge keeps its face

    // One character typed at the end of the known line, and one the set lacks (refused,
    // with a beep): the line is written in the set, every other line as it was.
    const int bells = term.Bells();
    WriteMessage(lines);
    const bool singleByte = std::string(c.Kludge) != "UTF-8 4";
    EditRowAndSave(3, singleByte ? std::u32string{U'中', c.Typed} : std::u32string{c.Typed});
    std::vector<std::string> want = lines;
    want[2] += c.TypedBytes;
    EXPECT_EQ(Message(), DosText(want));
    EXPECT_EQ(term.Bells() - bells, singleByte ? 1 : 0);
  }
}

TEST_F(MessageCharsetTest, BytesNotValidInUtf8AreOneMarkEachAndStayWhenTheLineIsEdited) {
  const std::string bad = "a\xC3(b\xFF\xE4\xB8 \xED\xA0\x80 \xC0\xAF z";
  const std::vector<std::string> lines = {"\x01" "CHRS: UTF-8 4", bad};
  WriteMessage(lines);
  EditAndLook();
  const std::u32string mark(1, 0xFFFD);
  EXPECT_EQ(ShownChars(2, 16), U"a" + mark + U"(b" + mark + mark + mark + U" " + mark + mark + mark +
                                   U" " + mark + mark + U" z");
  WriteMessage(lines);
  EditRowAndSave(2, U"ё");
  EXPECT_EQ(Message(), DosText({lines[0], bad + "\xD1\x91"}));
}

TEST_F(MessageCharsetTest, DoubleWideCharactersNeverCrossTheFrame) {
  // 50 wide characters: 100 cells, wrapped by character into rows of at most 79 cells.
  std::string line;
  for (int i = 0; i < 50; ++i) line += "\xE4\xB8\xAD";
  WriteMessage({"\x01" "CHRS: UTF-8 4", line});
  EditAndLook();
  EXPECT_EQ(ShownChars(2, 78), std::u32string(39, U'中'));
  EXPECT_EQ(term.Presented().At(79, 3).Ch, U' ');
  EXPECT_EQ(Cp437Shown(term.Presented().At(80, 3).Ch), 0xB3);  // the frame stays
  EXPECT_EQ(ShownChars(3, 22), std::u32string(11, U'中'));
}

TEST_F(MessageCharsetTest, WithoutAKludgeTheTextIsCodePage437AsEver) {
  const std::string known = "\xCF\xF0\xE8\xE2\xE5\xF2";
  WriteMessage({"From: x", known});
  EditAndLook();
  EXPECT_EQ(Shown(3, 1, 6), known);  // the same bytes, their glyphs
}

TEST_F(MessageCharsetTest, WithoutAKludgeDefaultChrsDecides) {
  WriteMessage({"From: x", "\xCF\xF0\xE8\xE2\xE5\xF2"});
  settings.DefaultChrs = "CP1251";
  EditAndLook();
  EXPECT_EQ(ShownChars(2, 6), U"Привет");
}

// The kludge as it is met: in any case, without a level, with the wrong level, under its
// old name, IBMPC with a CODEPAGE line, a name not known here.
TEST(MessageCharset, KludgeForms) {
  struct Case {
    const char* Head;
    const char* Default;
    const char* Codec;
    const char* Unknown;
  };
  const Case cases[] = {
      {"\x01" "CHRS: UTF-8 4\r\n", "CP437", "UTF-8", ""},
      {"\x01" "chrs: utf-8 4\r\n", "CP437", "UTF-8", ""},
      {"\x01" "CHRS: UTF-8\r\n", "CP437", "UTF-8", ""},
      {"\x01" "CHRS: UTF-8 2\r\n", "CP437", "UTF-8", ""},
      {"\x01" "CHRS:  KOI8-R   2  \r\n", "CP437", "KOI8-R", ""},
      {"\x01" "CHARSET: LATIN-1 2\n", "CP437", "LATIN-1", ""},
      {"\x01" "CHRS: IBMPC 2\r\n\x01" "CODEPAGE: 866\r\n", "CP437", "CP866", ""},
      {"\x01" "CHRS: IBMPC 2\r\n", "UTF-8", "IBMPC", ""},
      {"\x01" "CHRS: FOO 2\r\n", "CP437", "CP437", "FOO"},
      {"From: x\r\nCHRS: UTF-8 4\r\n", "CP437", "CP437", ""},  // not a kludge: no ^A
      {"From: x\r\n", "CP1251", "CP1251", ""},
      {"From: x\r\n", "cp866", "CP866", ""},
      {"From: x\r\n", "BOGUS", "CP437", "BOGUS"},
      {"\x01" "CHRS: CP866 2\r\n\x01" "CHRS: UTF-8 4\r\n", "CP437", "CP866", ""},  // the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Head);
    const MessageCharset found = FindMessageCharset(c.Head, c.Default);
    EXPECT_EQ(found.Codec->Name(), c.Codec);
    EXPECT_EQ(found.Unknown, c.Unknown);
  }
  EXPECT_EQ(UnknownCharsetText("FOO"), "\xFE Unknown character set FOO, shown as CP437");
}

}  // namespace
}  // namespace wx
