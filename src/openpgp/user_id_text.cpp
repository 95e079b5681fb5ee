/*
 * Chooses between UTF-8 and code page 437 for a user ID's bytes and converts them. IsUtf8UserId
 * makes that choice for the other public functions by running NextUtf8 over the text. Their own
 * loops can then ignore NextUtf8's result; on unchecked text they would never end, since pos moves
 * only on success.
 */
#include "openpgp/user_id_text.h"

#include <cstring>

#include "platform/cp437.h"

namespace wx {

namespace {

// The next character of valid UTF-8 at pos (shortest form, no surrogates, at most
// U+10FFFF); false for an invalid sequence.
bool NextUtf8(std::string_view s, size_t& pos, char32_t& ch) {
  const auto b0 = static_cast<uint8_t>(s[pos]);
  if (b0 < 0x80) {
    ch = b0;
    ++pos;
    return true;
  }
  size_t n = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 1, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 2, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 3, ch = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // E2 82 AC, for example, starts as 0x2, becomes 0x82, then 0x20AC.
  for (size_t i = 1; i <= n; ++i) {
    if (pos + i >= s.size()) return false;
    const auto b = static_cast<uint8_t>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    ch = ch << 6 | (b & 0x3F);
  }
  // min refuses overlong forms: C0 80 decodes to 0, below 0x80.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  pos += n + 1;
  return true;
}

}  // namespace

bool IsUtf8UserId(std::string_view raw, uint8_t keyVersion) {
  if (keyVersion < 4) return false;
  // Most user IDs are ASCII: they are passed over eight bytes at a time, no decoding.
  size_t pos = 0;
  for (uint64_t word = 0; pos + 8 <= raw.size(); pos += 8) {
    std::memcpy(&word, raw.data() + pos, 8);
    // A high bit in any of the eight bytes stops the skip; the byte loop below finds the exact
    // place and also covers a tail under eight bytes.
    if (word & 0x8080808080808080u) break;
  }
  while (pos < raw.size() && static_cast<uint8_t>(raw[pos]) < 0x80) ++pos;
  // Pure ASCII counts as not UTF-8, so callers take it down the code page path.
  if (pos == raw.size()) return false;
  while (pos < raw.size()) {
    char32_t ch = 0;
    if (!NextUtf8(raw, pos, ch)) return false;
  }
  return true;
}

std::u32string DecodeUserId(std::string_view raw, uint8_t keyVersion) {
  std::u32string out;
  out.reserve(raw.size());
  if (IsUtf8UserId(raw, keyVersion)) {
    for (size_t pos = 0; pos < raw.size();) {
      char32_t ch = 0;
      NextUtf8(raw, pos, ch);
      out.push_back(ch);
    }
  } else {
    // Without the cast, a signed char would turn bytes from 0x80 up negative.
    for (char c : raw) out.push_back(Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  return out;
}

std::string UserIdCp437(std::string_view raw, uint8_t keyVersion) {
  if (!IsUtf8UserId(raw, keyVersion)) return std::string(raw);
  std::string out;
  for (size_t pos = 0; pos < raw.size();) {
    char32_t ch = 0;
    NextUtf8(raw, pos, ch);
    const int b = UnicodeToCp437(ch);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::u32string Utf8UserIdChars(std::string_view raw, uint8_t keyVersion) {
  if (!IsUtf8UserId(raw, keyVersion)) return {};
  std::u32string out = DecodeUserId(raw, keyVersion);
  // Replaced one for one, so the length stays the number of characters decoded.
  for (char32_t& ch : out)
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ch = U'?';
  return out;
}

}  // namespace wx
