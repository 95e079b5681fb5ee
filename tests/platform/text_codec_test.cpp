// The character sets of messages: every byte of a single-byte set decodes and encodes back
// to itself; UTF-8 keeps the bytes it cannot decode; a long line is broken where the
// screen has room, never inside a character.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/char_width.h"

namespace wx {
namespace {

TEST(TextCodec, EveryByteComesBackAsItWas) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const char* name : {"CP437", "CP850", "CP852", "CP866", "CP1250", "CP1251", "CP1252",
                           "ISO-8859-1", "ISO-8859-2", "KOI8-R", "UTF-8"}) {
    SCOPED_TRACE(name);
    const TextCodec* codec = TextCodec::Named(name, name);
    ASSERT_NE(codec, nullptr);
    const std::u32string chars = codec->Decode(all);
    std::string back;
    ASSERT_TRUE(codec->Encode(chars, back));
    EXPECT_EQ(back, all);
    for (const char32_t ch : chars) EXPECT_FALSE(ch >= 0x80 && ch < 0xA0) << "a C1 control";
  }
  EXPECT_EQ(TextCodec::Named("NO-SUCH-SET", "NO-SUCH-SET"), nullptr);
}

// Where a line breaks, worked out here the slow way: cell by cell over the decoded text.
size_t ExpectedCut(const TextCodec& utf8, std::string_view line, size_t cells, size_t maxBytes) {
  size_t used = 0, at = 0, afterBlank = 0;
  for (const char32_t ch : utf8.Decode(line)) {
    const size_t len = IsUndecoded(ch) ? 1 : ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    const size_t width = static_cast<size_t>(CharWidth(ShownChar(ch)));
    if (used + width > cells || at + len > maxBytes) break;
    used += width;
    if (ch == U' ' && at > 0) afterBlank = at + 1;
    at += len;
  }
  if (at >= line.size()) return line.size();
  return afterBlank > 0 ? afterBlank : (at > 0 ? at : 1);
}

TEST(TextCodec, Utf8LinesBreakByCharacter) {
  const TextCodec& utf8 = *TextCodec::Named("UTF-8", "UTF-8");
  const std::string pieces[] = {"a", " ", "\xD0\x96", "\xCC\x81", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                "\xC3", "\x80", "\xE4\xB8", "\xC0\xAF", "\xFF", "\xC2\x9B"};
  std::mt19937 rng(5003);
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const int count = 40 + static_cast<int>(rng() % 120);
    // Mostly Cyrillic and blanks, as a Russian netmail; now and then anything.
    for (int k = 0; k < count; ++k)
      line += pieces[rng() % 8 == 0 ? rng() % 12 : (rng() % 3 == 0 ? 1 : 2)];
    ASSERT_EQ(utf8.WrapCut(line, 79, 255), ExpectedCut(utf8, line, 79, 255)) << n;
  }
  // A row never holds more than 255 bytes, even of characters of four.
  std::string wide4;
  for (int k = 0; k < 79; ++k) wide4 += "\xF0\x90\x8C\x80";  // U+10300: four bytes, one cell
  EXPECT_EQ(utf8.WrapCut(wide4, 79, 255), 252u);
}

}  // namespace
}  // namespace wx
