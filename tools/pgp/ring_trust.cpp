/*
 * Finds one key in a ring and gathers the trust and signature issuers stored after it. The walk
 * fills current for the block being read and copies it to found when a matching block ends, so a
 * later copy of the key replaces an earlier one. Packets are counted for the key packet they
 * follow, which makes their order in the ring essential.
 */
#include "ring_trust.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "openpgp/md5.h"
#include "openpgp/openpgp_key.h"
#include "openpgp/packet_stream.h"
#include "openpgp/signature_info.h"

namespace wx::pgp {
namespace {

std::string Hex(std::span<const uint8_t> bytes) {
  std::string out;
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    out += digits;
  }
  return out;
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Needs a body of at least 5 bytes; the caller tests the size first. The time is bytes 1 to 4,
// high byte first.
uint32_t CreatedOf(std::string_view body) {
  uint32_t t = 0;
  for (size_t i = 1; i < 5; ++i) t = (t << 8) | static_cast<unsigned char>(body[i]);
  return t;
}

// A version-3 key's fingerprint: MD5 over the bytes of n and e, without their bit counts.
std::string Version3Fingerprint(std::string_view body) {
  size_t at = 8;  // version, time, validity days, algorithm
  Md5 md5;
  for (int mpi = 0; mpi < 2; ++mpi) {
    if (at + 2 > body.size()) return "";
    const size_t bits = (static_cast<unsigned char>(body[at]) << 8) |
                        static_cast<unsigned char>(body[at + 1]);
    // Bits are rounded up to whole bytes: a 17-bit exponent takes 3.
    const size_t bytes = (bits + 7) / 8;
    // A truncated key gives an empty string, which equals no real fingerprint.
    if (at + 2 + bytes > body.size()) return "";
    md5.Update(body.data() + at + 2, bytes);
    at += 2 + bytes;
  }
  const Md5Digest d = md5.Final();
  return Hex(d);
}

std::string FingerprintOf(std::string_view body) {
  if (body.empty()) return "";
  if (body[0] == 2 || body[0] == 3) return Version3Fingerprint(body);
  std::optional<OpenPgpKey> key = ParseOpenPgpKey(Bytes(body), false, true);
  return key ? Hex(key->Fingerprint.View()) : "";
}

}  // namespace

RingKeyTrust ReadRingKeyTrust(const std::string& path, const std::string& fingerprint,
                              uint32_t created) {
  RingKeyTrust found;
  PacketStream ring;
  if (!ring.Open(path)) return found;
  RingKeyTrust current;
  bool inKey = false, afterUserId = false;
  auto close = [&] {
    if (inKey) found = current;
  };
  const uint64_t bodies = 1u << PublicKeyPacket | 1u << TrustPacket | 1u << SignaturePacket;
  for (Packet p; ring.Next(p, bodies);) {
    const bool userId = p.Type == UserIdPacket;
    if (p.Type == PublicKeyPacket) {
      close();
      // Only a key of the same creation time is worth its fingerprint.
      inKey = p.Body.size() >= 5 && CreatedOf(p.Body) == created &&
              FingerprintOf(p.Body) == fingerprint;
      current = RingKeyTrust{};
      current.Found = inKey;
    } else if (inKey && p.Type == TrustPacket && afterUserId && !p.Body.empty()) {
      // Only the low two bits count, and the highest value stays: 0x82 followed by 0x81 leaves 2.
      current.Legitimacy = std::max(current.Legitimacy, static_cast<unsigned char>(p.Body[0]) & 3);
    } else if (inKey && p.Type == SignaturePacket) {
      std::optional<SignatureInfo> sig = ParseSignature(Bytes(p.Body));
      if (sig && sig->HasIssuer) {
        char id[17];
        // Padded with zeros to 16 digits, so that IDs with leading zeros still compare as text;
        // the 17th byte is the terminator.
        std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(sig->Issuer));
        current.Issuers.insert(id);
      }
    }
    // Set for the next packet only: a trust packet that follows a signature does not speak for the
    // user ID and is passed over.
    afterUserId = userId;
  }
  // No key packet follows the last block, so it is taken over here.
  close();
  return found;
}

}  // namespace wx::pgp
