/*
 * Splits binary OpenPGP data into packets, builds old-format packets and finds the creation time
 * in a signature body. A walk stops at the first fault but keeps the packets found before it, so
 * callers must test Error before they rely on the list or on HoldsKeys. Lengths are checked
 * against the data before the bytes they cover are read.
 */
#include "packets.h"

namespace wx::pgp {
namespace {

// The caller must have checked that n bytes exist from at on. n may be at most 4, or the high
// bytes are lost.
uint32_t Be(std::string_view s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

PacketWalk WalkPackets(std::string_view data) {
  PacketWalk walk;
  size_t pos = 0;
  while (pos < data.size()) {
    unsigned char ctb = static_cast<unsigned char>(data[pos]);
    Packet p;
    p.Offset = pos;
    size_t header = 1;
    uint64_t length = 0;
    if (!(ctb & 0x80)) {
      walk.Error = "not a packet header";
      walk.ErrorOffset = pos;
      return walk;
    }
    if (ctb & 0x40) {  // new format
      p.Type = ctb & 0x3F;
      // A header cut short leaves the loop with pos still before the end, and the test after the
      // loop reports it.
      if (pos + 2 > data.size()) break;
      unsigned char l0 = static_cast<unsigned char>(data[pos + 1]);
      if (l0 < 192) {
        length = l0;
        header = 2;
      } else if (l0 < 224) {
        if (pos + 3 > data.size()) break;
        // Two-byte lengths run from 192 to 8383: bytes 193 and 5 give 256 + 5 + 192 = 453.
        length = ((l0 - 192) << 8) + static_cast<unsigned char>(data[pos + 2]) + 192;
        header = 3;
      } else if (l0 == 255) {
        if (pos + 6 > data.size()) break;
        length = Be(data, pos + 2, 4);
        header = 6;
      } else {
        walk.Error = "partial body lengths are not allowed here";
        walk.ErrorOffset = pos;
        return walk;
      }
    } else {
      p.Type = (ctb >> 2) & 0x0F;
      int type = ctb & 3;
      size_t n = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
      if (type == 3) {
        length = data.size() - pos - 1;  // runs to the end of the data
      } else {
        if (pos + 1 + n > data.size()) break;
        length = Be(data, pos + 1, n);
      }
      header = 1 + n;
    }
    // length is 64 bits wide, so even a four-byte length near 4 GiB cannot wrap on its way into
    // this test.
    if (pos + header + length > data.size()) {
      walk.Error = "ends inside a packet";
      walk.ErrorOffset = pos;
      return walk;
    }
    p.Body = data.substr(pos + header, length);
    walk.Packets.push_back(p);
    pos += header + length;
  }
  if (pos < data.size()) {
    walk.Error = "ends inside a packet header";
    walk.ErrorOffset = pos;
  }
  return walk;
}

std::string OldPacket(int type, std::string_view body) {
  std::string out;
  // The shortest length form that fits is used. Type 11 with 300 bytes starts AD 01 2C: 0x80 | 44
  // | 1, then the length. The old format has four bits for the type, so it must be below 16.
  size_t n = body.size();
  if (n < 0x100) {
    out += static_cast<char>(0x80 | (type << 2));
    out += static_cast<char>(n);
  } else if (n < 0x10000) {
    out += static_cast<char>(0x80 | (type << 2) | 1);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += static_cast<char>(0x80 | (type << 2) | 2);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  }
  out += body;
  return out;
}

std::string LiteralPacket(char mode, std::string_view name, uint32_t time, std::string_view data) {
  std::string body;
  body += mode;
  std::string_view shortName = name.substr(0, 255);
  body += static_cast<char>(shortName.size());
  body += shortName;
  for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((time >> shift) & 0xFF);
  body += data;
  return OldPacket(LiteralDataPacket, body);
}

std::optional<uint32_t> SignatureTime(std::string_view b) {
  // In versions 2 and 3 the 5 counts the hashed bytes, one for the signature type and four for the
  // time, which starts at offset 3.
  if (b.size() >= 7 && (b[0] == 2 || b[0] == 3) && b[1] == 5) return Be(b, 3, 4);
  if (b.size() >= 6 && b[0] == 4) {
    size_t hashed = Be(b, 4, 2);
    size_t pos = 6, end = 6 + hashed;
    if (end > b.size()) return std::nullopt;
    while (pos < end) {
      size_t len = static_cast<unsigned char>(b[pos]);
      size_t hl = 1;
      if (len >= 192 && len < 255) {
        if (pos + 2 > end) return std::nullopt;
        len = ((len - 192) << 8) + static_cast<unsigned char>(b[pos + 1]) + 192;
        hl = 2;
      } else if (len == 255) {
        if (pos + 5 > end) return std::nullopt;
        len = Be(b, pos + 1, 4);
        hl = 5;
      }
      if (len == 0 || pos + hl + len > end) return std::nullopt;
      // A subpacket's length includes its type byte, so a four-byte time has length 5. The mask
      // drops the critical bit from the type.
      if ((b[pos + hl] & 0x7F) == 2 && len == 5) return Be(b, pos + hl + 1, 4);
      pos += hl + len;
    }
  }
  return std::nullopt;
}

bool HoldsKeys(const PacketWalk& walk) {
  for (const Packet& p : walk.Packets) {
    if (p.Type == PublicKeyPacket || p.Type == SecretKeyPacket) return true;
  }
  return false;
}

}  // namespace wx::pgp
