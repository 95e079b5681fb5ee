// Packet headers of both kinds found in keyrings: the old format of PGP 2.x (also what
// GnuPG writes for key, user ID and signature packets) and the new OpenPGP format (tags
// above 15, such as photo IDs). A header is told by its first byte: bits 7 and 6 both
// set is a new-format header, anything else is taken as an old-format one.
#pragma once

#include <cstdint>

#include "openpgp/byte_file.h"

namespace wx {

// OpenPGP packet tags.
namespace tag {
constexpr uint8_t Signature = 2;
constexpr uint8_t SecretKey = 5;
constexpr uint8_t PublicKey = 6;
constexpr uint8_t SecretSubkey = 7;
constexpr uint8_t Trust = 12;
constexpr uint8_t UserId = 13;
constexpr uint8_t PublicSubkey = 14;
constexpr uint8_t UserAttribute = 17;
}  // namespace tag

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

struct PacketHeader {
  uint8_t Ctb = 0;
  uint8_t Tag = 0;
  bool NewFormat = false;
  // A new-format body in partial lengths: never a keyring packet, it is only skipped.
  bool Partial = false;
  uint64_t HeaderPos = 0;  // the CTB
  uint64_t BodyPos = 0;    // the first byte of the body
  uint32_t Length = 0;     // of the body (of a partial one: its first piece)
  uint64_t Next = 0;       // where the next packet starts
};

// Reads the header at the file's position and leaves the file at the body. Old-format
// length type 3 is an empty body, as PGP 2.x takes it. A partial body is followed to its
// last piece (at most to the end of the file). A file that ends inside the header is
// the fatal read error of every short read.
PacketHeader ReadPacketHeader(ByteReader& file);

// Whether the whole header at the file's position lies before end (the position is
// kept): a keybox's keyblock is read only inside itself.
bool HeaderWithin(ByteReader& file, uint64_t end);

}  // namespace wx
