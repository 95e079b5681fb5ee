// Small text operations shared by every part of the system. Texts are byte strings in
// code page 437 of at most 255 characters (MaxText).
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wx {

constexpr size_t MaxText = 255;

using CharSet = std::bitset<256>;
CharSet Chars(std::string_view members);

std::string HexByte(uint8_t b);
std::string HexWord(uint16_t w);
std::string HexLong(uint32_t l);
std::string HexBytes(std::span<const uint8_t> bytes);  // upper-case, two digits a byte
std::string HexKeyId(uint64_t id);                     // 16 upper-case digits
std::string IntToStr(int32_t n);
std::string UpperCase(std::string_view s);  // a-z only; code page 437 letters stay
std::string LowerCase(std::string_view s);  // A-Z only

void TrimLeftSet(std::string& s, const CharSet& chars);
void TrimRightSet(std::string& s, const CharSet& chars);
void TrimSet(std::string& s, const CharSet& chars);
void PadRight(std::string& s, char ch, size_t len);

// The packed text format: 2 bits for a blank, 4 for a letter of the table, 12 for any
// other byte; a decoded 0 ends the text.
std::string UnpackText(std::string_view packed);
std::string PackText(std::string_view text);

// Cuts s to MaxText bytes, the system's string limit.
inline std::string CutText(std::string_view s) { return std::string(s.substr(0, MaxText)); }

}  // namespace wx
