// Text from the system is shown in code page 437, decoded from the locale's character
// set; a terminal in another character set gets the screen in that set, with ASCII for
// what it lacks.
#include "platform/locale_text.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(LocaleText, SystemTextToCodePage437) {
  struct Case {
    const char* name;
    std::string text, charset, shown;
  };
  const Case cases[] = {
      {"ASCII as it is", "/home/joe/NETMAIL.MSG", "UTF-8", "/home/joe/NETMAIL.MSG"},
      {"UTF-8 letters with a code page 437 form", "Gr\xC3\xBC\xC3\x9F" "e.txt", "UTF-8",
       "Gr\x81\xE1" "e.txt"},
      {"no code page 437 form", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "UTF-8", "??.txt"},
      {"a box character of the system's", "\xE2\x95\x90", "UTF-8", "\xCD"},
      {"bytes that are no UTF-8", "a\xFF" "b\xC3", "UTF-8", "a?b?"},
      {"an overlong form", "\xC0\xAF", "UTF-8", "??"},
      {"the C locale is taken as UTF-8", "\xC3\xA9", "ANSI_X3.4-1968", "\x82"},
      {"latin-1", "Gr\xFC\xDF" "e", "ISO-8859-1", "Gr\x81\xE1" "e"},
      {"latin-1 without a form", "\xA4\xBE", "ISO-8859-1", "??"},
      {"latin-9", "\xA4", "ISO-8859-15", "?"},  // the euro sign
  };
  for (const Case& c : cases) EXPECT_EQ(SystemTextToCp437(c.text, c.charset), c.shown) << c.name;
}

TEST(LocaleText, GlyphsInTheTerminalsCharacterSet) {
  const auto utf8 = GlyphsForCharset("UTF-8");
  EXPECT_EQ(utf8[0xCD], "\xE2\x95\x90");
  EXPECT_EQ(utf8[0x81], "\xC3\xBC");
  EXPECT_EQ(utf8['A'], "A");

  const auto latin1 = GlyphsForCharset("ISO-8859-1");
  struct Case {
    uint8_t cp437;
    const char* shown;
  };
  const Case cases[] = {
      {'A', "A"},     {0x81, "\xFC"}, {0xE1, "\xDF"}, {0xFA, "\xB7"},  // letters and the dot
      {0xCD, "="},    {0xC4, "-"},    {0xB3, "|"},    {0xBA, "|"},     // frame lines
      {0xD5, "+"},    {0xBF, "+"},    {0xC5, "+"},                     // corners, crossings
      {0xDB, "#"},    {0xB0, "#"},    {0xFE, "*"},    {0x18, "^"},     // blocks, square, arrow
      {0x01, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(latin1[c.cp437], c.shown) << int(c.cp437);
  for (int b = 0; b < 256; ++b) {
    ASSERT_FALSE(latin1[static_cast<size_t>(b)].empty()) << b;
    for (unsigned char ch : latin1[static_cast<size_t>(b)]) EXPECT_GE(ch, 0x20) << b;  // no controls
  }
}

}  // namespace
}  // namespace wx
