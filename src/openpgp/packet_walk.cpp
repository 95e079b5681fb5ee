#include "openpgp/packet_walk.h"

namespace wx {

namespace {

uint32_t Be(std::string_view s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

PacketWalk WalkPackets(std::string_view data) {
  PacketWalk walk;
  size_t pos = 0;
  auto fail = [&](const char* what) {
    walk.Error = what;
    walk.ErrorOffset = pos;
    return walk;
  };
  while (pos < data.size()) {
    const auto ctb = static_cast<unsigned char>(data[pos]);
    if (!(ctb & 0x80)) return fail("not a packet header");
    Packet p;
    p.Offset = pos;
    size_t header = 1;
    uint64_t length = 0;
    const size_t left = data.size() - pos;
    if (ctb & 0x40) {
      p.Type = ctb & 0x3F;
      if (left < 2) break;
      const auto l0 = static_cast<unsigned char>(data[pos + 1]);
      if (l0 < 192) {
        length = l0;
        header = 2;
      } else if (l0 < 224) {
        if (left < 3) break;
        length = ((l0 - 192u) << 8) + static_cast<unsigned char>(data[pos + 2]) + 192;
        header = 3;
      } else if (l0 == 255) {
        if (left < 6) break;
        length = Be(data, pos + 2, 4);
        header = 6;
      } else {
        return fail("partial body lengths are not allowed here");
      }
    } else {
      p.Type = (ctb >> 2) & 0x0F;
      const int type = ctb & 3;
      const size_t n = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
      if (type == 3) {
        length = left - 1;
      } else {
        if (left < 1 + n) break;
        length = Be(data, pos + 1, n);
      }
      header = 1 + n;
    }
    if (header + length > left) return fail("ends inside a packet");
    p.Body = data.substr(pos + header, static_cast<size_t>(length));
    walk.Packets.push_back(p);
    pos += header + static_cast<size_t>(length);
  }
  if (pos < data.size()) return fail("ends inside a packet header");
  return walk;
}

bool HoldsKeys(const PacketWalk& walk) {
  for (const Packet& p : walk.Packets)
    if (p.Type == PublicKeyPacket || p.Type == SecretKeyPacket) return true;
  return false;
}

std::string OldPacket(int type, std::string_view body) {
  std::string out;
  const size_t n = body.size();
  const auto ctb = static_cast<char>(0x80 | (type << 2));
  if (n < 0x100) {
    out += ctb;
    out += static_cast<char>(n);
  } else if (n < 0x10000) {
    out += static_cast<char>(ctb | 1);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += static_cast<char>(ctb | 2);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  }
  out += body;
  return out;
}

std::string LiteralPacket(char mode, std::string_view name, uint32_t time, std::string_view data) {
  std::string body;
  body += mode;
  const std::string_view shortName = name.substr(0, 255);
  body += static_cast<char>(shortName.size());
  body += shortName;
  for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((time >> shift) & 0xFF);
  body += data;
  return OldPacket(LiteralDataPacket, body);
}

}  // namespace wx
