// Hand-built OpenPGP version 4 packets: key bodies of any algorithm, and new-format
// headers in each of their length forms, partial lengths included.
#pragma once

#include <string>
#include <vector>

#include "packet_fixtures.h"

namespace wx::fixtures {

enum class NewLength { One, Two, Five };

inline Bytes NewHeader(uint8_t tag, uint32_t length, NewLength form) {
  Bytes h(1, static_cast<char>(0xC0 | tag));
  if (form == NewLength::One && length < 192) return h + Bytes(1, static_cast<char>(length));
  if (form != NewLength::Five && length >= 192 && length < 8384) {
    const uint32_t v = length - 192;
    return h + Bytes(1, static_cast<char>(192 + (v >> 8))) + Bytes(1, static_cast<char>(v & 0xFF));
  }
  return h + Bytes(1, '\xFF') + BE32(length);
}

inline Bytes NewPacket(uint8_t tag, const Bytes& body, NewLength form = NewLength::Five) {
  return NewHeader(tag, static_cast<uint32_t>(body.size()), form) + body;
}

// A body in partial pieces of 2^power bytes, ended by a one-byte length; cut it to make
// a chain that runs past the end of the file.
inline Bytes PartialPacket(uint8_t tag, const Bytes& body, int power = 5) {
  Bytes out(1, static_cast<char>(0xC0 | tag));
  const size_t piece = size_t{1} << power;
  size_t i = 0;
  while (body.size() - i > piece) {
    out += static_cast<char>(224 + power);
    out += body.substr(i, piece);
    i += piece;
  }
  const size_t rest = body.size() - i;  // under 192 for the powers used here
  return out + Bytes(1, static_cast<char>(rest)) + body.substr(i);
}

inline Bytes Mpi(uint16_t bits) {
  return BE16(bits) + RandomMpiValue(bits);
}

// Version 4 key body: version, created, algorithm, then the given fields as they are.
inline Bytes V4Body(uint8_t algorithm, uint32_t created, const Bytes& fields, uint8_t version = 4) {
  return Bytes(1, static_cast<char>(version)) + BE32(created) +
         Bytes(1, static_cast<char>(algorithm)) + fields;
}
inline Bytes V4RsaBody(uint16_t bits = 2048, uint32_t created = 1700000000) {
  return V4Body(1, created, Mpi(bits) + BE16(17) + Bytes("\x01\x00\x01", 3));
}
// A version 4 public key packet as gpg1 writes it: an old-format header.
inline Bytes V4PublicKey(const Bytes& body) {
  return Packet(PubKey, body);
}

// The key ID sha1sum gives for a public part: SHA-1 over 0x99, its 16-bit length and it,
// of which the last 8 hexadecimal digits.
inline std::string Sha1KeyId(const Bytes& publicPart, const TempDir& dir) {
  const std::string file = dir.File("hashed");
  WriteFile(file, Bytes(1, '\x99') + BE16(static_cast<uint16_t>(publicPart.size())) + publicPart);
  const std::string out = RunCommand("sha1sum '" + file + "'").out;
  std::string id = out.substr(32, 8);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

}  // namespace wx::fixtures
