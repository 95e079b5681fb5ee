/*
 * Translates between code page 437 bytes and Unicode through two fixed tables, and writes Unicode
 * out as UTF-8. Bytes to characters is a direct index; characters to bytes is a binary search in a
 * sorted table built from the same two arrays, so both directions agree. Nothing here changes
 * after compilation, so no call depends on an earlier one.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace wx {

namespace {

// Entry 0 is a blank, so byte 0 shows as a space, and that space converts back as 32, not 0.
constexpr char32_t Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode -> byte for the glyphs of bytes 1-31 and 127-255, sorted by code point; made at
// compile time, so that a signal handler may look up in it.
constexpr auto Reverse = [] {
  // The size must equal the entries written: 31 + 1 + 128 = 160. Byte 0 stays out because its
  // blank belongs to byte 32.
  std::array<std::pair<char32_t, uint8_t>, 160> t{};
  size_t n = 0;
  for (int b = 1; b < 32; ++b) t[n++] = {Low[b], static_cast<uint8_t>(b)};
  t[n++] = {0x2302, 127};
  for (int b = 128; b < 256; ++b) t[n++] = {High[b - 128], static_cast<uint8_t>(b)};
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 32) return Low[byte];
  if (byte < 127) return byte;
  if (byte == 127) return 0x2302;
  return High[byte - 128];
}

// Below 127 the value is its own byte, so both U+0001 and U+263A give 1. U+007F gives -1, since
// byte 127 is listed under U+2302.
int UnicodeToCp437(char32_t ch) {
  if (ch < 127) return static_cast<int>(ch);
  const auto& t = Reverse;
  // Pairs compare by character first; byte 0 sorts before every stored byte, so the search cannot
  // step past a match.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{ch, 0});
  if (it != t.end() && it->first == ch) return it->second;
  return -1;
}

uint8_t Cp437Shown(char32_t ch) {
  const int b = UnicodeToCp437(ch);
  if (b >= 0) return static_cast<uint8_t>(b);
  // 0x110000, one past the last Unicode code point, marks the right half of a wide character.
  return ch == 0x110000 ? ' ' : '?';
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // U+2502 becomes E2 94 82: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Control bytes become glyphs too: a newline (10) comes out as U+25D9 and breaks no line.
std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  // One byte per character is only the minimum; non-ASCII text grows beyond it.
  out.reserve(text.size());
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

}  // namespace wx
