// Reading PGP 2.x keyrings (PUBRING.PGP, SECRING.PGP) into the key list: one pass over
// the file, reading only the few bytes each key needs and seeking over the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyring/byte_file.h"
#include "keyring/key_list.h"

namespace wx {

// Old-format packet types, as CTB AND 0x3C.
namespace packet {
constexpr uint8_t TypeMask = 0x3C;
constexpr uint8_t Signature = 0x08;
constexpr uint8_t SecretKey = 0x14;
constexpr uint8_t PublicKey = 0x18;
constexpr uint8_t Trust = 0x30;
constexpr uint8_t UserId = 0x34;
}  // namespace packet

// Reads the length bytes after a CTB: 1, 2 or 4 of them big-endian by its length type,
// none for type 3 (length 0).
uint32_t ReadPacketLength(ByteReader& file, uint8_t ctb);
uint32_t ReadBE32(ByteReader& file);

// Fills the empty list from the keyring and sets count. A list that already holds a key
// is left alone, and so is count. A keyring that does not open gives count 0. With
// pgpVersion exactly "2.3" key IDs keep only their low 16 bits, as PGP 2.3 shows them.
// More key packets than the list holds: reading stops at the last slot and the list is
// marked Full. A file that ends inside what has to be read is a fatal read error.
void ReadKeyring(const std::string& fileName, KeyList& list, uint16_t& count,
                 std::string_view pgpVersion);

// Releases entries 1..count.
void ClearKeyList(KeyList& list, uint16_t count);

}  // namespace wx
