/*
 * Builds and edits byte strings: hexadecimal text, ASCII case, trimming by a set of bytes,
 * padding, and a packed format made of 2-bit groups. HexLong and HexWord split their value down to
 * HexByte, high half first. PackText and UnpackText share LetterTable, so reordering it would
 * change the meaning of text already packed.
 */
#include "support/strings.h"

namespace wx {

namespace {
// The letters a packed text stores in four bits, most frequent first.
constexpr char LetterTable[] = "etaoinsrhld";
constexpr char Hex[] = "0123456789ABCDEF";
}  // namespace

CharSet Chars(std::string_view members) {
  CharSet set;
  // Taken as unsigned char: a negative char would become an index far outside the 256 bits.
  for (unsigned char c : members) set.set(c);
  return set;
}

std::string HexByte(uint8_t b) { return {Hex[b >> 4], Hex[b & 15]}; }

std::string HexWord(uint16_t w) {
  return HexByte(static_cast<uint8_t>(w >> 8)) + HexByte(static_cast<uint8_t>(w));
}

std::string HexLong(uint32_t l) {
  return HexWord(static_cast<uint16_t>(l >> 16)) + HexWord(static_cast<uint16_t>(l));
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += Hex[b >> 4];
    out += Hex[b & 15];
  }
  return out;
}

std::string HexKeyId(uint64_t id) {
  std::string out(16, '0');
  // Filled from the last digit backwards, four bits a step, so leading zeros stay: 0xAB gives
  // fourteen zeros and AB.
  for (int i = 15; i >= 0; --i, id >>= 4) out[static_cast<size_t>(i)] = Hex[id & 15];
  return out;
}

std::string IntToStr(int32_t n) { return std::to_string(n); }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

void TrimLeftSet(std::string& s, const CharSet& chars) {
  size_t i = 0;
  while (i < s.size() && chars.test(static_cast<unsigned char>(s[i]))) ++i;
  s.erase(0, i);
}

void TrimRightSet(std::string& s, const CharSet& chars) {
  size_t n = s.size();
  while (n > 0 && chars.test(static_cast<unsigned char>(s[n - 1]))) --n;
  s.resize(n);
}

void TrimSet(std::string& s, const CharSet& chars) {
  TrimLeftSet(s, chars);
  TrimRightSet(s, chars);
}

void PadRight(std::string& s, char ch, size_t len) {
  if (len > MaxText) len = MaxText;
  // A string already at or over len is left as it is, not cut.
  if (s.size() < len) s.append(len - s.size(), ch);
}

std::string UnpackText(std::string_view packed) {
  std::string out;
  size_t group = 0;
  const size_t groups = packed.size() * 4;
  auto next = [&](unsigned& g) {
    if (group >= groups) return false;
    const auto byte = static_cast<unsigned char>(packed[group / 4]);
    // Groups lie high bits first: group 0 of a byte is shifted by 6, group 3 by 0.
    g = (byte >> (6 - 2 * (group % 4))) & 3u;
    ++group;
    return true;
  };
  unsigned g = 0, h = 0;
  while (out.size() < MaxText && next(g)) {
    unsigned char ch = ' ';
    if (g != 0) {
      if (!next(h)) break;
      // g is 1 to 3 here, so v runs from 4 to 15: 4 to 14 pick a letter, 15 announces a whole byte
      // in four more groups.
      const unsigned v = g * 4 + h;
      if (v == 15) {
        unsigned b = 0, part = 0;
        for (int i = 0; i < 4; ++i) {
          if (!next(part)) return out;
          b = b * 4 + part;
        }
        ch = static_cast<unsigned char>(b);
      } else {
        ch = static_cast<unsigned char>(LetterTable[v - 4]);
      }
    }
    if (ch == 0) break;
    out.push_back(static_cast<char>(ch));
  }
  return out;
}

std::string PackText(std::string_view text) {
  std::string bits;  // one char '0'..'3' per group
  auto emit = [&](unsigned g) { bits.push_back(static_cast<char>('0' + g)); };
  auto emitByte = [&](unsigned char c) {
    emit(3);
    emit(3);
    for (int i = 3; i >= 0; --i) emit((c >> (2 * i)) & 3u);
  };
  for (unsigned char c : text) {
    if (c == ' ') {
      emit(0);
      continue;
    }
    bool table = false;
    for (unsigned i = 0; i < 11; ++i)
      if (static_cast<unsigned char>(LetterTable[i]) == c) {
        // Index 10, the d, gives 14 and so groups 3 and 2; 15 stays free as the mark emitByte
        // writes.
        emit((i + 4) >> 2);
        emit((i + 4) & 3u);
        table = true;
        break;
      }
    if (!table) emitByte(c);
  }
  // The closing zero byte is needed because the padding groups after it would otherwise read as
  // blanks: "e" becomes groups 1 0 3 3 0 0 0 0, the bytes 4F 00.
  emitByte(0);
  while (bits.size() % 4) emit(0);
  std::string out;
  for (size_t i = 0; i < bits.size(); i += 4)
    out.push_back(static_cast<char>(((bits[i] - '0') << 6) | ((bits[i + 1] - '0') << 4) |
                                    ((bits[i + 2] - '0') << 2) | (bits[i + 3] - '0')));
  return out;
}

}  // namespace wx
