/*
 * Checks the string helpers against literal results: number formatting, upper-casing, trimming by
 * a set of characters, padding, and packing of text. Trimming and padding change their argument in
 * place, while the other helpers return a new string.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(Strings, HexAndDecimal) {
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexLong(255), "000000FF");
  EXPECT_EQ(HexLong(0x1234ABCD), "1234ABCD");
  EXPECT_EQ(IntToStr(1024), "1024");
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(0), "0");
}

TEST(Strings, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abz AZ 09 !~"), "ABZ AZ 09 !~");
  EXPECT_EQ(UpperCase("\x81\x84\xA4"), "\x81\x84\xA4");  // code page 437 letters stay
}

TEST(Strings, Trimming) {
  struct Case {
    std::string in, set, left, right, both;
  } cases[] = {
      {"  a b  ", " ", "a b  ", "  a b", "a b"},
      {"\" x \"", " \"", "x \"", "\" x", "x"},
      {"> > key", " >", "key", "> > key", "key"},
      {"   ", " ", "", "", ""},
      {"", " ", "", "", ""},
  };
  for (const auto& c : cases) {
    // One copy of the input per trim, since each edits its string.
    std::string l = c.in, r = c.in, b = c.in;
    TrimLeftSet(l, Chars(c.set));
    TrimRightSet(r, Chars(c.set));
    TrimSet(b, Chars(c.set));
    EXPECT_EQ(l, c.left) << c.in;
    EXPECT_EQ(r, c.right) << c.in;
    EXPECT_EQ(b, c.both) << c.in;
  }
}

TEST(Strings, PadRight) {
  std::string s = "abc";
  PadRight(s, ' ', 10);
  EXPECT_EQ(s, "abc       ");
  PadRight(s, '.', 5);  // never shortens
  EXPECT_EQ(s, "abc       ");
}

TEST(Strings, UnpackText) {
  // The length is given because the packed bytes hold a zero, where a plain literal would end.
  EXPECT_EQ(UnpackText(std::string("\x0F\x00", 2)), "  ");
  EXPECT_EQ(UnpackText(""), "");
  for (std::string text : {std::string("Wendax, the PGP shell"), std::string("e t a"),
                           std::string("\xFE Press any key"), std::string(255, 'x')}) {
    EXPECT_EQ(UnpackText(PackText(text)), text);
  }
  // A blank costs 2 bits, a table letter 4, anything else 12 (plus the end mark).
  EXPECT_EQ(PackText("    ").size(), 3u);
  // The letter's 4 bits leave at most 12 for the end mark; after the 8 bits of four blanks the
  // mark reaches into a third byte.
  EXPECT_EQ(PackText("e").size(), 2u);
}

}  // namespace
}  // namespace wx
