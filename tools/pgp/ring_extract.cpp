/*
 * Copies out of a ring the key blocks that a set of patterns can match. The patterns are first
 * sorted into key IDs, fingerprints and user ID text; then the packets are walked once, and each
 * public key packet ends one block and begins the next. A block is picked as soon as one of its
 * packets matches, and its bytes are copied when its end is known, through a second descriptor and
 * the offsets the walk reports. Whatever cannot be decided sets failed, which gives nullopt
 * instead of a partial result.
 */
#include "ring_extract.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "openpgp/openpgp_key.h"
#include "openpgp/packet_stream.h"
#include "openpgp/signature_info.h"
#include "support/open_file.h"
#include "support/strings.h"

namespace wx::pgp {
namespace {

bool IsHex(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}


// A key packet's 64-bit key ID (of a version-2 or -3 key the low bits of its modulus) and,
// when asked for, its fingerprint if it is of version 4 or later; false for a key not read
// here.
bool KeyNames(std::string_view body, uint64_t& keyId, std::string* fingerprint) {
  if (fingerprint) fingerprint->clear();
  if (body.empty()) return false;
  const auto version = static_cast<uint8_t>(body[0]);
  if (version == 2 || version == 3) {
    if (body.size() < 10) return false;
    // The modulus bit count sits at bytes 8 and 9, after version, time, validity and algorithm.
    // For 1024 bits the modulus is 128 bytes from byte 10 on, and the ID is bytes 130 to 137.
    const size_t bits = (static_cast<size_t>(static_cast<uint8_t>(body[8])) << 8) |
                        static_cast<uint8_t>(body[9]);
    const size_t bytes = (bits + 7) / 8;
    // A modulus under 8 bytes cannot supply a 64-bit ID, and one running past the body would be
    // read out of bounds.
    if (bytes < 8 || 10 + bytes > body.size()) return false;
    keyId = 0;
    for (size_t i = 10 + bytes - 8; i < 10 + bytes; ++i)
      keyId = (keyId << 8) | static_cast<uint8_t>(body[i]);
    return true;
  }
  std::optional<OpenPgpKey> key =
      ParseOpenPgpKey({reinterpret_cast<const uint8_t*>(body.data()), body.size()}, false, true);
  if (!key) return false;
  keyId = key->KeyId64();
  if (fingerprint) *fingerprint = HexBytes(key->Fingerprint.View());
  return true;
}

struct Wanted {
  std::vector<uint64_t> LongIds;
  std::vector<uint32_t> ShortIds;
  std::vector<std::string> Fingerprints;  // 40 upper-case digits
  std::vector<std::string> UserIdParts;   // upper case
  bool ById() const { return !LongIds.empty() || !ShortIds.empty() || !Fingerprints.empty(); }
};

// One pattern of an unsupported form rejects the whole set, because the blocks it might name could
// not be picked.
std::optional<Wanted> ReadPatterns(const std::vector<std::string>& patterns) {
  Wanted w;
  for (const std::string& p : patterns) {
    const std::string digits = p.size() > 2 ? p.substr(2) : "";
    if (p.starts_with("0x") && IsHex(digits) && digits.size() == 8) {
      // The digits are already checked and number exactly 8, so stoul neither throws nor exceeds
      // 32 bits.
      w.ShortIds.push_back(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
    } else if (p.starts_with("0x") && IsHex(digits) && digits.size() == 16) {
      w.LongIds.push_back(std::stoull(digits, nullptr, 16));
    } else if (p.starts_with("0x") && IsHex(digits) && digits.size() == 40) {
      w.Fingerprints.push_back(UpperCase(digits));
    } else if (p.size() > 1 && p[0] == '*') {
      for (char c : p) {
        // Holds for signed and unsigned char alike: a byte from 0x80 up is either negative or
        // above 0x7E.
        if (c < 0x20 || c > 0x7E) return std::nullopt;
      }
      w.UserIdParts.push_back(UpperCase(p.substr(1)));
    } else {
      return std::nullopt;
    }
  }
  return w;
}

// Whether the key packet's body is one the wanted IDs name; false (failed set) for a key
// whose ID is not read here.
bool Names(const Wanted& w, std::string_view body, bool& failed) {
  uint64_t id = 0;
  std::string fingerprint;
  if (!KeyNames(body, id, w.Fingerprints.empty() ? nullptr : &fingerprint)) {
    failed = true;
    return false;
  }
  for (uint64_t want : w.LongIds)
    if (id == want) return true;
  // A short ID is the low half: 0x55667788 names the key 0x1122334455667788.
  for (uint32_t want : w.ShortIds)
    if (static_cast<uint32_t>(id) == want) return true;
  for (const std::string& want : w.Fingerprints)
    if (fingerprint == want) return true;
  return false;
}

}  // namespace

std::optional<std::string> KeyBlocksNamed(const std::string& path,
                                          const std::vector<std::string>& patterns,
                                          RingPass& pass) {
  // Reset before any early return, so a refusal leaves Whole false with Error empty, which tells
  // it apart from damage in the ring.
  pass = RingPass{};
  std::optional<Wanted> wanted = ReadPatterns(patterns);
  if (!wanted) return std::nullopt;
  PacketStream ring;
  if (!ring.Open(path)) return std::nullopt;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::string out;
  bool picked = false, failed = false;
  std::string primary;            // the block's key packet
  std::vector<uint64_t> revokers;  // the issuers of the block's revocations
  bool unnamedRevoker = false;
  uint64_t start = 0;
  // Ends the current block at offset end and appends its bytes if it was picked. The name hides
  // the system call inside this function, hence ::close for the descriptor.
  auto close = [&](uint64_t end) {
    if (!picked) return;
    // Revocations are judged only here, so those in blocks that were not picked do no harm to the
    // pass.
    if (unnamedRevoker) failed = true;
    uint64_t id = 0;
    // Every revocation must name the block's own primary key as issuer; a single other issuer
    // fails the pass.
    for (uint64_t issuer : revokers) failed = failed || !KeyNames(primary, id, nullptr) || id != issuer;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(end - start));
    size_t done = 0;
    while (done < end - start) {
      ssize_t n = ::pread(fd, out.data() + at + done, static_cast<size_t>(end - start) - done,
                          static_cast<off_t>(start + done));
      // pread may be interrupted or return fewer bytes than asked, so the loop goes on until the
      // block is complete; a return of 0 means the file ended too soon.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        return;
      }
      done += static_cast<size_t>(n);
    }
  };
  // Only a search by key ID needs the keys' IDs (a version-4 one is a digest).
  const bool byId = wanted->ById();
  // One bit for each packet type whose body the loop below reads.
  const uint64_t bodies = 1u << PublicKeyPacket | 1u << PublicSubkeyPacket | 1u << UserIdPacket |
                          1u << SignaturePacket;
  Packet p;
  while (!failed && ring.Next(p, bodies)) {
    if (p.Type == PublicKeyPacket) {
      close(p.Offset);
      start = p.Offset;
      // Copied because p is reused for the following packets, while the key is needed again when
      // the block ends.
      primary.assign(p.Body);
      revokers.clear();
      unnamedRevoker = false;
      picked = byId && Names(*wanted, p.Body, failed);
    } else if (p.Type == PublicSubkeyPacket && byId && !picked) {
      // A matching subkey picks the whole block: start still points at the primary key.
      picked = Names(*wanted, p.Body, failed);
    } else if (p.Type == UserIdPacket && !picked && !wanted->UserIdParts.empty()) {
      const std::string text = UpperCase(p.Body);
      for (const std::string& part : wanted->UserIdParts)
        picked = picked || text.find(part) != std::string::npos;
    } else if (p.Type == SignaturePacket && p.Body.size() > 2) {
      // The signature's type: after the version (and, of version 3, a length byte).
      const bool old = p.Body[0] == 2 || p.Body[0] == 3;
      const auto type = static_cast<uint8_t>(p.Body[old ? 2 : 1]);
      if (type != sigtype::KeyRevocation && type != sigtype::SubkeyRevocation) continue;
      std::optional<SignatureInfo> sig =
          ParseSignature({reinterpret_cast<const uint8_t*>(p.Body.data()), p.Body.size()});
      if (sig && sig->HasIssuer) {
        revokers.push_back(sig->Issuer);
      } else {
        // Without an issuer there is nothing to compare with the primary key, so the block cannot
        // be judged if it is picked.
        unnamedRevoker = true;
      }
    }
  }
  // The last block has no key packet after it and runs to the end of the ring.
  if (!failed && ring.Error().empty()) close(ring.Size());
  ::close(fd);
  pass.Error = ring.Error();
  pass.ErrorOffset = ring.ErrorOffset();
  pass.Whole = !failed && pass.Error.empty();
  if (!pass.Whole) return std::nullopt;
  return out;
}

}  // namespace wx::pgp
