#include "ring_key_ids.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "openpgp/openpgp_key.h"
#include "openpgp/packet_walk.h"
#include "pgp_env.h"

namespace wx::pgp {
namespace {

std::string Hex64(uint64_t id) {
  static const char* digits = "0123456789ABCDEF";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) out[static_cast<size_t>(i)] = digits[id & 15];
  return out;
}

// A version-2 or -3 key's ID: the low 64 bits of its RSA modulus.
std::optional<std::string> OldKeyId(std::string_view body) {
  if (body.size() < 10) return std::nullopt;
  const auto algorithm = static_cast<uint8_t>(body[7]);
  if (algorithm != algorithm::Rsa && algorithm != algorithm::RsaEncrypt &&
      algorithm != algorithm::RsaSign) {
    return std::nullopt;
  }
  const size_t bits = (static_cast<size_t>(static_cast<uint8_t>(body[8])) << 8) |
                      static_cast<uint8_t>(body[9]);
  const size_t bytes = (bits + 7) / 8;
  if (bytes < 8 || 10 + bytes > body.size()) return std::nullopt;
  uint64_t id = 0;
  for (size_t i = 10 + bytes - 8; i < 10 + bytes; ++i) id = (id << 8) | static_cast<uint8_t>(body[i]);
  return Hex64(id);
}

std::optional<std::string> KeyIdOf(const Packet& p) {
  if (p.Body.empty()) return std::nullopt;
  const auto version = static_cast<uint8_t>(p.Body[0]);
  if (version == 2 || version == 3) return OldKeyId(p.Body);
  const bool secret = p.Type == SecretKeyPacket || p.Type == SecretSubkeyPacket;
  std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(p.Body.data()), p.Body.size());
  std::optional<OpenPgpKey> key = ParseOpenPgpKey(body, secret, true);
  if (!key) return std::nullopt;
  return Hex64(key->KeyId64());
}

bool IsKeyPacket(int type) {
  return type == SecretKeyPacket || type == PublicKeyPacket || type == SecretSubkeyPacket ||
         type == PublicSubkeyPacket;
}

}  // namespace

std::optional<std::vector<bool>> RingHoldsKeyIds(const std::string& path,
                                                 const std::vector<std::string>& ids) {
  std::vector<bool> held(ids.size(), false);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return held;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_size == 0) return held;
  const std::string data = ReadFile(path);
  const PacketWalk walk = WalkPackets(data);
  if (!walk.Error.empty() || walk.Packets.empty()) return std::nullopt;
  const int first = walk.Packets.front().Type;
  if (first != PublicKeyPacket && first != SecretKeyPacket) return std::nullopt;
  for (const Packet& p : walk.Packets) {
    if (!IsKeyPacket(p.Type)) continue;
    std::optional<std::string> id = KeyIdOf(p);
    if (!id) return std::nullopt;
    for (size_t i = 0; i < ids.size(); ++i) held[i] = held[i] || ids[i] == *id;
  }
  return held;
}

}  // namespace wx::pgp
