// Packets of the PGP 2.x message format (old-format headers; new-format ones are read too,
// as gpg1 may write them for its own keys).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wx::pgp {

enum PacketType : int {
  SignaturePacket = 2,
  SecretKeyPacket = 5,
  PublicKeyPacket = 6,
  SecretSubkeyPacket = 7,
  LiteralDataPacket = 11,
  TrustPacket = 12,
  UserIdPacket = 13,
  PublicSubkeyPacket = 14,
};

struct Packet {
  int Type = 0;
  size_t Offset = 0;  // of the first header byte
  std::string_view Body;
};

struct PacketWalk {
  std::vector<Packet> Packets;
  std::string Error;  // empty when the data is a whole number of well-formed packets
  size_t ErrorOffset = 0;
};

PacketWalk WalkPackets(std::string_view data);

// An old-format packet with the shortest length header that holds the body.
std::string OldPacket(int type, std::string_view body);
std::string LiteralPacket(char mode, std::string_view name, uint32_t time, std::string_view data);

// Creation time of a signature packet body (version 3, or version 4 with a hashed
// creation-time subpacket).
std::optional<uint32_t> SignatureTime(std::string_view body);

bool HoldsKeys(const PacketWalk& walk);

}  // namespace wx::pgp
