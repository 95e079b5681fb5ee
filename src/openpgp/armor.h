// The ASCII armor of PGP 2.x key blocks: radix-64 lines of 48 bytes and the CRC-24
// checksum line.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wx {

constexpr uint32_t Crc24Init = 0xB704CE;

// Continues a CRC-24 (generator 0x864CFB) over the bytes, most significant bit first.
uint32_t UpdateCrc24(uint32_t crc, const uint8_t* data, size_t length);

// Radix-64 of the bytes with "=" padding: 3 bytes to 4 characters.
std::string Radix64(const uint8_t* data, size_t length);

// Appends the radix-64 of the bytes to out, as Radix64 gives it.
void AppendRadix64(std::string& out, const uint8_t* data, size_t length);

// Decodes radix-64 text, skipping CR, LF, blanks and tabs. "=" ends the data: only more
// "=" and those blanks may follow it. nullopt on any other byte; bits short of a whole
// byte at the end are dropped.
std::optional<std::string> DecodeRadix64(std::string_view text);

// The checksum line: "=" and the radix-64 of the 24-bit crc, most significant byte first.
std::string ArmorChecksum(uint32_t crc);

// Writes target as the armored public key block of the whole of source; the "Version: "
// line carries pgpVersion. Files that cannot be opened or written are fatal errors.
void ArmorKeyFile(const std::string& source, const std::string& target, mode_t mode,
                  std::string_view pgpVersion);

}  // namespace wx
