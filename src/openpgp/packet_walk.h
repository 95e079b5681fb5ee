// OpenPGP packets held in memory (a key file, a message, an export of gpg): the walk
// over a whole buffer, and the few packets wendax-pgp writes itself. Old-format headers
// (PGP 2.x, and what GnuPG writes for keys, user IDs and signatures) and new-format ones
// are both read. The keyring reader (packet_header.h) reads the same headers from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "openpgp/packet_header.h"

namespace wx {

enum PacketType : int {
  SignaturePacket = tag::Signature,
  SecretKeyPacket = tag::SecretKey,
  PublicKeyPacket = tag::PublicKey,
  SecretSubkeyPacket = tag::SecretSubkey,
  LiteralDataPacket = 11,
  TrustPacket = tag::Trust,
  UserIdPacket = tag::UserId,
  PublicSubkeyPacket = tag::PublicSubkey,
};

struct Packet {
  int Type = 0;       // the packet's tag
  size_t Offset = 0;  // of the first header byte
  std::string_view Body;
};

struct PacketWalk {
  std::vector<Packet> Packets;
  std::string Error;  // empty when the data is a whole number of well-formed packets
  size_t ErrorOffset = 0;
};

// Every packet of data in order. An old-format header of length type 3 runs to the end
// of the data (a message's last packet); new-format partial lengths are refused (never
// found in keys, and wendax-pgp's messages have none).
PacketWalk WalkPackets(std::string_view data);

// The header of the packet that head starts with, where left bytes of the data are left
// from there on (head holds at least six of them, or all): its type, header size and
// body length, or the error the walk reports at that place.
struct PacketStep {
  int Type = 0;
  size_t Header = 0;
  uint64_t Length = 0;
  const char* Error = nullptr;
};
PacketStep StepPacket(std::string_view head, uint64_t left);

// Whether the walk holds a public or secret key packet.
bool HoldsKeys(const PacketWalk& walk);

// An old-format packet with the shortest length header that holds the body.
std::string OldPacket(int type, std::string_view body);
std::string LiteralPacket(char mode, std::string_view name, uint32_t time, std::string_view data);

}  // namespace wx
