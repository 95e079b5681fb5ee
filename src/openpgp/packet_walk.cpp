/*
 * Splits a buffer into packets and builds old-format ones. StepPacket judges a single header
 * without touching the body, which lets WalkPackets use it over memory and a file reader use it
 * with a few bytes at hand. The bodies in a PacketWalk are views into the caller's data, which
 * must outlive them.
 */
#include "openpgp/packet_walk.h"

namespace wx {

namespace {

uint32_t Be(std::string_view s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

PacketStep StepPacket(std::string_view head, uint64_t left) {
  PacketStep step;
  const auto ctb = static_cast<unsigned char>(head[0]);
  if (!(ctb & 0x80)) {
    step.Error = "not a packet header";
    return step;
  }
  const char* const shortHeader = "ends inside a packet header";
  if (ctb & 0x40) {
    step.Type = ctb & 0x3F;
    if (left < 2) {
      step.Error = shortHeader;
      return step;
    }
    const auto l0 = static_cast<unsigned char>(head[1]);
    if (l0 < 192) {
      step.Length = l0;
      step.Header = 2;
    } else if (l0 < 224) {
      if (left < 3) {
        step.Error = shortHeader;
        return step;
      }
      // The two-byte form starts where the one-byte form ends, at 192: bytes 193 and 10 give (1 <<
      // 8) + 10 + 192 = 458.
      step.Length = ((l0 - 192u) << 8) + static_cast<unsigned char>(head[2]) + 192;
      step.Header = 3;
    } else if (l0 == 255) {
      if (left < 6) {
        step.Error = shortHeader;
        return step;
      }
      step.Length = Be(head, 2, 4);
      step.Header = 6;
    } else {
      step.Error = "partial body lengths are not allowed here";
      return step;
    }
  } else {
    step.Type = (ctb >> 2) & 0x0F;
    const int type = ctb & 3;
    const size_t n = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
    if (type == 3) {
      // All that is left but the CTB itself; n is 0 here, so the header comes to one byte.
      step.Length = left - 1;
    } else {
      if (left < 1 + n) {
        step.Error = shortHeader;
        return step;
      }
      step.Length = Be(head, 1, n);
    }
    step.Header = 1 + n;
  }
  // The type and lengths stay filled in beside this error, so a caller must look at Error before
  // using them.
  if (step.Header + step.Length > left) step.Error = "ends inside a packet";
  return step;
}

PacketWalk WalkPackets(std::string_view data) {
  PacketWalk walk;
  size_t pos = 0;
  while (pos < data.size()) {
    const PacketStep step = StepPacket(data.substr(pos), data.size() - pos);
    if (step.Error) {
      walk.Error = step.Error;
      walk.ErrorOffset = pos;
      return walk;
    }
    Packet p;
    p.Type = step.Type;
    p.Offset = pos;
    p.Body = data.substr(pos + step.Header, static_cast<size_t>(step.Length));
    walk.Packets.push_back(p);
    // A header is at least one byte, so even empty bodies move the walk on and the loop ends.
    pos += step.Header + static_cast<size_t>(step.Length);
  }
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
  // The type has four bits here and must be below 16, or it would spill into the format bit. A
  // signature (2) with a 300-byte body gets 0x88, then 0x89 for the two-byte length, and 01 2C.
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
  // The name's length goes into one byte, so a longer name is cut to 255 bytes.
  const std::string_view shortName = name.substr(0, 255);
  body += static_cast<char>(shortName.size());
  body += shortName;
  for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((time >> shift) & 0xFF);
  body += data;
  return OldPacket(LiteralDataPacket, body);
}

}  // namespace wx
