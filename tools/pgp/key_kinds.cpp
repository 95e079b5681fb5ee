/*
 * Sorts key packets by the version byte of their primary key, copying each packet's bytes
 * unchanged into one of two strings.
 */
#include "key_kinds.h"

#include "openpgp/packet_walk.h"

namespace wx::pgp {

KeysByKind SplitKeysByKind(std::string_view keyData) {
  KeysByKind kinds;
  std::string* into = nullptr;
  const std::vector<Packet> packets = WalkPackets(keyData).Packets;
  for (size_t i = 0; i < packets.size(); ++i) {
    const Packet& p = packets[i];
    if (p.Type == PublicKeyPacket || p.Type == SecretKeyPacket) {
      const bool old = !p.Body.empty() && (p.Body[0] == 2 || p.Body[0] == 3);
      into = old ? &kinds.Version3 : &kinds.Newer;
    }
    // A packet ends where the next begins, the last one at the end of keyData.
    size_t end = i + 1 < packets.size() ? packets[i + 1].Offset : keyData.size();
    if (into) into->append(keyData.substr(p.Offset, end - p.Offset));
  }
  return kinds;
}

}  // namespace wx::pgp
