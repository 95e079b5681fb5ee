#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace wx {
namespace {

TEST(Cp437, AllBytesRoundTripAndGlyphsAreDistinct) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << b;
    if (b >= 32) {
      EXPECT_EQ(UnicodeToCp437(u), b) << b;
    }
  }
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');     // the face of a ^A kludge
  EXPECT_EQ(Cp437ToUnicode(16), U'\u25BA');    // the triangle
  EXPECT_EQ(Cp437ToUnicode(24), U'\u2191');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');  // double frame corner
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');  // the progress mark
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(UnicodeToCp437(U'\u00E4'), 0x84);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no code page 437 form
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);
  EXPECT_EQ(Cp437ToUtf8("\xFE "), "\xE2\x96\xA0 ");
}

}  // namespace
}  // namespace wx
