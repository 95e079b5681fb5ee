// Reading keyrings into the key list: PGP 2.x ones (PUBRING.PGP, SECRING.PGP) and the
// OpenPGP version 4 keyrings of GnuPG 1.4 (pubring.gpg, secring.gpg, or a PGP 2.x ring
// into which gpg1 imported such keys). One pass over the file, reading only the few
// bytes each key needs and seeking over the rest; a version 4 key's body is read whole
// for its fingerprint, from which its key ID comes. Subkeys are part of their primary
// key and not listed; a key of a version above 4, or one whose numbers do not fit its
// packet, is left out together with its user IDs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyring/byte_file.h"
#include "keyring/key_list.h"
#include "keyring/key_tags.h"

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

// The most of a version 4 key body that is read: far more than any key's public part.
constexpr uint64_t MaxV4KeyBody = 65536;

// Fills the empty list from the keyring and returns the number of keys read. A list that
// already holds a key is left alone (its count is returned). A keyring that does not open
// gives 0. With
// pgpVersion exactly "2.3" key IDs keep only their low 16 bits, as PGP 2.3 shows them.
// More key packets than the list holds: reading stops at the last slot and the list is
// marked Full. A file that ends inside what has to be read is a fatal read error.
uint16_t ReadKeyring(const std::string& fileName, KeyList& list, std::string_view pgpVersion);

// Releases entries 1..count.
void ClearKeyList(KeyList& list, uint16_t count);

// For an operation that fills the key list and tags for itself: both are emptied however
// it ends.
struct KeyListRelease {
  KeyList& list;
  KeyTags& tags;
  uint16_t& count;
  ~KeyListRelease() {
    ClearKeyList(list, count);
    tags.ClearAll();
  }
};

}  // namespace wx
