/*
 * Answers from a ring's own packets whether it holds, or may hold, certain keys. Both public
 * functions share WalkRing, which loads the ring, splits it into packets and passes each one, with
 * its key ID and fingerprint if it is a key, to a callback that gathers the answer. A match does
 * not end the walk, so an unreadable key further on still turns the result into nullopt.
 */
#include "ring_key_ids.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <span>

#include "openpgp/openpgp_key.h"
#include "openpgp/packet_walk.h"
#include "pgp_env.h"
#include "support/strings.h"

namespace wx::pgp {
namespace {

// A version-2 or -3 key's ID: the low 64 bits of its RSA modulus.
std::optional<std::string> OldKeyId(std::string_view body) {
  if (body.size() < 10) return std::nullopt;
  // The ID is taken from an RSA modulus, so an old key of another algorithm has none to read here.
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
  // With a 512-bit modulus, 64 bytes starting at byte 10, the ID is bytes 66 to 73, high byte
  // first.
  for (size_t i = 10 + bytes - 8; i < 10 + bytes; ++i) id = (id << 8) | static_cast<uint8_t>(body[i]);
  return HexKeyId(id);
}

struct KeyNames {
  std::string Keyid;        // 16 digits
  std::string Fingerprint;  // of a key of version 4 or later; empty for an old one
};


std::optional<KeyNames> KeyIdOf(const Packet& p) {
  if (p.Body.empty()) return std::nullopt;
  const auto version = static_cast<uint8_t>(p.Body[0]);
  if (version == 2 || version == 3) {
    std::optional<std::string> id = OldKeyId(p.Body);
    if (!id) return std::nullopt;
    // The empty fingerprint is what marks an old key for RingMayHold.
    return KeyNames{*id, ""};
  }
  // Secret key packets carry private material after the public fields, so the parser is told which
  // kind it gets.
  const bool secret = p.Type == SecretKeyPacket || p.Type == SecretSubkeyPacket;
  std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(p.Body.data()), p.Body.size());
  std::optional<OpenPgpKey> key = ParseOpenPgpKey(body, secret, true);
  if (!key) return std::nullopt;
  return KeyNames{HexKeyId(key->KeyId64()), HexBytes(key->Fingerprint.View())};
}

bool IsKeyPacket(int type) {
  return type == SecretKeyPacket || type == PublicKeyPacket || type == SecretSubkeyPacket ||
         type == PublicSubkeyPacket;
}

// The ring's packets when it is one that is read here (see the header); an absent or
// empty ring has none.
std::optional<std::string> RingBytes(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Only a missing file counts as a ring without keys; on other errors, such as a directory that
    // may not be searched, nothing is known about the ring.
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_size == 0) return std::string();
  return ReadFile(path);
}

// Calls each(packet, names) for every packet (names empty but for a key packet); false
// when the ring is not one that is read here.
template <typename Each>
bool WalkRing(const std::string& path, Each each) {
  const std::optional<std::string> data = RingBytes(path);
  if (!data) return false;
  // An empty ring is a valid answer: the callback is never called and the caller's initial values
  // stand.
  if (data->empty()) return true;
  const PacketWalk walk = WalkPackets(*data);
  if (!walk.Error.empty() || walk.Packets.empty()) return false;
  // A ring begins with a primary key; packets starting with anything else are some other kind of
  // file.
  const int first = walk.Packets.front().Type;
  if (first != PublicKeyPacket && first != SecretKeyPacket) return false;
  for (const Packet& p : walk.Packets) {
    KeyNames names;
    if (IsKeyPacket(p.Type)) {
      std::optional<KeyNames> read = KeyIdOf(p);
      if (!read) return false;
      names = std::move(*read);
    }
    // Called while the walk is still going on, so what the callback gathered counts only if
    // WalkRing returns true.
    each(p, names);
  }
  return true;
}

// Changes a to z alone, whatever the locale; bytes of other characters stay as they are.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool HexDigits(std::string_view s) {
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return !s.empty();
}

}  // namespace

std::optional<std::vector<bool>> RingHoldsKeyIds(const std::string& path,
                                                 const std::vector<std::string>& ids) {
  std::vector<bool> held(ids.size(), false);
  const bool read = WalkRing(path, [&](const Packet&, const KeyNames& key) {
    if (key.Keyid.empty()) return;
    // The comparison is exact, so ids must be in the form HexKeyId gives. An ID listed twice gets
    // its answer in both places.
    for (size_t i = 0; i < ids.size(); ++i) held[i] = held[i] || ids[i] == key.Keyid;
  });
  if (!read) return std::nullopt;
  return held;
}

std::optional<bool> RingMayHold(const std::string& path, const std::vector<std::string>& wanted) {
  std::vector<std::string> names, digits, fingerprints;
  bool oldFingerprint = false;  // 32 digits: a version-3 key's, not computed here
  for (const std::string& w : wanted) {
    for (char c : w) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        // Case is folded for a to z only, so a name with other characters cannot be ruled out: the
        // answer is true without a look at the packets.
        return RingBytes(path) ? std::optional<bool>(true) : std::nullopt;
      }
    }
    const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X') &&
                     HexDigits(std::string_view(w).substr(2));
    const size_t n = hex ? w.size() - 2 : 0;
    // Up to 16 digits are matched as the end of a key ID: 0x7788 takes 1122334455667788.
    if (hex && n <= 16) {
      digits.push_back(UpperAscii(w.substr(2)));
    } else if (hex && (n == 40 || n == 64)) {
      fingerprints.push_back(UpperAscii(w.substr(2)));
    } else {
      oldFingerprint = oldFingerprint || (hex && n == 32);
      // The text keeps its 0x, so 0x with 20 digits is searched for in user IDs exactly so, apart
      // from case.
      names.push_back(UpperAscii(w));  // other digits are a user ID to PGP
    }
  }
  bool oldKeys = false, may = false;
  const bool read = WalkRing(path, [&](const Packet& p, const KeyNames& key) {
    if (!key.Keyid.empty()) {
      oldKeys = oldKeys || key.Fingerprint.empty();
      for (const std::string& d : digits) may = may || key.Keyid.ends_with(d);
      for (const std::string& f : fingerprints) may = may || key.Fingerprint == f;
    } else if (p.Type == UserIdPacket && !may) {
      const std::string text = UpperAscii(p.Body);
      // An empty name is found in any text, so one user ID in the ring is enough to make the
      // answer true.
      for (const std::string& n : names) may = may || text.find(n) != std::string::npos;
    }
  });
  if (!read) return std::nullopt;
  // A 32-digit fingerprint cannot be compared here, so the presence of any old key has to count as
  // a possible match.
  return may || (oldFingerprint && oldKeys);
}

}  // namespace wx::pgp
