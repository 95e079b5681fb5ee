// ASCII armor of PGP 2.x: radix-64 lines with a CRC-24 check line between BEGIN and END.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wx::pgp {

uint32_t Crc24(std::string_view data);
std::string Radix64Encode(std::string_view data);
// Decodes radix-64 text, ignoring line breaks and blanks; nullopt on any other stray byte.
std::optional<std::string> Radix64Decode(std::string_view text);

// What the armor's "Version: " line names: this program and its version.
std::string ArmorVersion();

// The armor line ends in "-----BEGIN PGP " + kind + "-----" and its END twin.
std::string Armor(std::string_view kind, std::string_view data);

struct ArmoredBlock {
  std::string Kind;     // "MESSAGE", "SIGNED MESSAGE", "PUBLIC KEY BLOCK", "SIGNATURE", ...
  size_t Begin = 0;     // offset of the BEGIN line in the text searched
  size_t End = 0;       // offset just past the END line
  std::string Data;     // decoded body; empty for a clear-signed message's text part
  bool CrcOk = false;  // a check line was present and matched
};

// Finds the first armored block at or after from. Lines are compared whole, without
// trailing blanks or CR. A block whose body does not decode is returned with crc_ok false
// and empty data.
std::optional<ArmoredBlock> FindArmor(std::string_view text, size_t from = 0);

}  // namespace wx::pgp
