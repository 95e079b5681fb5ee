#include "home_judge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "openpgp/byte_file.h"
#include "openpgp/certificate.h"
#include "openpgp/curves.h"
#include "openpgp/keybox.h"
#include "openpgp/keygrip.h"
#include "openpgp/packet_walk.h"
#include "openpgp/trust_db.h"
#include "support/run_time_error.h"
#include "support/strings.h"

namespace wx::pgp {
namespace {

// The version record of a trustdb as gpg writes it with its default options (marginals
// 3, completes 1, depth 5, model pgp, minimum certification level 2), and its next check
// not due: gpg would then judge from the stored validity as it stands.
bool TrustDbCurrent(const std::string& path, uint32_t now) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  uint8_t v[40];
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read(fd, v, sizeof v) == sizeof v;
  close(fd);
  if (!ok || v[0] != 1 || v[1] != 'g' || v[2] != 'p' || v[3] != 'g' || v[4] != 3) return false;
  if (v[5] != 3 || v[6] != 1 || v[7] != 5 || v[8] != 1 || v[9] != 2) return false;
  const uint32_t next = uint32_t{v[16]} << 24 | uint32_t{v[17]} << 16 | uint32_t{v[18]} << 8 | v[19];
  return next == 0 || next > now;
}


std::string GpgCurve(uint8_t curve) {
  // gpg's names in field 17 of its listing.
  std::string name = CurveName(curve);
  if (name == "Ed25519") return "ed25519";
  if (name == "Cv25519") return "cv25519";
  if (name == "NIST P-256") return "nistp256";
  if (name == "NIST P-384") return "nistp384";
  if (name == "NIST P-521") return "nistp521";
  return {};
}

// Printable ASCII without the bytes gpg's listing escapes: such a name matches the
// packet's bytes as it matches the listing's text.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E || c == ':' || c == '\\') return false;
  }
  return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether text holds upper (upper case ASCII) without regard to ASCII case, as PGP's rule
// compares a name with a user ID.
bool HoldsWithoutCase(std::string_view text, const std::string& upper) {
  if (upper.size() > text.size()) return false;
  const char first = upper[0];
  const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
  for (size_t i = 0; i + upper.size() <= text.size(); ++i) {
    if (text[i] != first && text[i] != lower) continue;
    size_t j = 1;
    while (j < upper.size() && AsciiUpper(text[i + j]) == upper[j]) ++j;
    if (j == upper.size()) return true;
  }
  return false;
}

struct Wanted {
  std::string Upper;                // a user ID's part, upper case
  std::optional<std::string> Digits;  // or a key ID's or fingerprint's digits
  std::vector<size_t> Blocks;       // the keyblocks it takes
};

// The bytes of a keyblock where the reader holds them, or read into buffer when they
// run past its block; empty when the file no longer holds them.
std::string_view Keyblock(ByteReader& file, const KeyblockSpan& span, std::string& buffer) {
  if (span.End <= span.Start || span.End > file.Size()) return {};
  const auto size = static_cast<size_t>(span.End - span.Start);
  std::span<const uint8_t> v = file.View(span.Start, size);
  if (v.size() == size) return {reinterpret_cast<const char*>(v.data()), size};
  buffer.resize(size);
  file.Seek(span.Start);
  file.Read(buffer.data(), size);
  return buffer;
}

// The primary key's fingerprint as the blob's key table of a version 1 blob gives it
// (hexadecimal, upper case); nothing when the table does not hold one.
std::optional<std::string> TableFingerprint(ByteReader& file, const KeyblockSpan& span) {
  if (span.Start < span.Blob + 40) return std::nullopt;
  std::span<const uint8_t> v = file.View(span.Blob, 40);
  if (v.size() != 40 || v[5] != 1) return std::nullopt;
  const unsigned keys = v[16] << 8 | v[17], info = v[18] << 8 | v[19];
  if (keys < 1 || info < 28) return std::nullopt;
  return HexBytes(v.subspan(20, 20));
}

// The packets of one keyblock, or nothing when they do not walk whole.
std::optional<PacketWalk> Walk(ByteReader& file, const KeyblockSpan& span, std::string& buffer) {
  PacketWalk walk = WalkPackets(Keyblock(file, span, buffer));
  if (!walk.Error.empty() || walk.Packets.empty()) return std::nullopt;
  return walk;
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

bool HasSecret(const std::string& home, const OpenPgpKey& key) {
  std::optional<Keygrip> grip = KeyKeygrip(key);
  if (!grip) return false;
  struct stat st;
  const std::string file = home + "/private-keys-v1.d/" + KeygripHex(*grip) + ".key";
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The key of a keyblock as gpg lists it, when it is valid for the use; nothing otherwise.
std::optional<Key> Judge(const PacketWalk& walk, const TrustDb& trust, const std::string& home,
                         bool secret, uint32_t now) {
  CertificateBuilder builder(now);
  std::optional<OpenPgpKey> primary;
  std::vector<OpenPgpKey> subkeys;
  Key k;
  for (const Packet& p : walk.Packets) {
    switch (p.Type) {
      case PublicKeyPacket:
        if (primary) return std::nullopt;
        primary = ParseOpenPgpKey(Bytes(p.Body), false, true);
        if (!primary || primary->Version != 4) return std::nullopt;
        builder.Key(*primary);
        break;
      case UserIdPacket:
        builder.UserId(std::string(p.Body));
        k.UserIds.push_back({std::string(p.Body), {}});
        break;
      case PublicSubkeyPacket: {
        std::optional<OpenPgpKey> sub = ParseOpenPgpKey(Bytes(p.Body), false, true);
        if (!sub) return std::nullopt;
        builder.Subkey(*sub);
        subkeys.push_back(*sub);
        break;
      }
      case SignaturePacket:
        if (std::optional<SignatureInfo> sig = ParseSignature(Bytes(p.Body))) builder.Signature(*sig);
        break;
      case TrustPacket:
        break;
      default:
        return std::nullopt;  // a user attribute, or what is not read here
    }
  }
  if (!primary || k.UserIds.empty()) return std::nullopt;
  const Certificate& cert = builder.Finish();
  if (cert.Revoked || cert.ExpiredAt(now)) return std::nullopt;
  for (const UserIdBinding& u : cert.UserIds) {
    if (!u.Valid || u.Revoked || u.Expired) return std::nullopt;
  }
  for (const SubkeyBinding& s : cert.Subkeys) {
    if (!s.Valid) return std::nullopt;
  }
  const TrustEntry* entry = trust.Find(primary->Fingerprint);
  if (!entry || entry->Disabled) return std::nullopt;
  if (entry->Validity != trust::Full && entry->Validity != trust::Ultimate) return std::nullopt;
  if (secret) {
    // Signed with the primary key itself (--local-user FPR!).
    if (!(cert.Usage & usage::Sign) || !HasSecret(home, *primary)) return std::nullopt;
  } else if (!cert.CanEncryptAt(now)) {
    return std::nullopt;
  }
  k.Validity = entry->Validity == trust::Ultimate ? 'u' : 'f';
  k.Keyid = HexKeyId(primary->KeyId64());
  k.Fingerprint = HexBytes(primary->Fingerprint.View());
  k.Bits = primary->Bits;
  k.Algorithm = primary->Algorithm;
  k.Curve = primary->Curve ? GpgCurve(primary->Curve) : "";
  if (primary->Curve && k.Curve.empty()) return std::nullopt;
  k.Created = primary->Created;
  for (const OpenPgpKey& s : subkeys) {
    std::string curve = s.Curve ? GpgCurve(s.Curve) : "";
    if (s.Curve && curve.empty()) return std::nullopt;
    k.Subkeys.push_back({HexKeyId(s.KeyId64()), s.Algorithm, curve});
  }
  return k;
}

}  // namespace

std::optional<std::vector<Key>> JudgedHere(const std::string& home, ByteReader& file,
                                           const KeyboxScan& scan,
                                           const std::vector<std::string>& wanted, bool secret,
                                           uint32_t now) {
  if (wanted.empty() || !TrustDbCurrent(home + "/trustdb.gpg", now)) return std::nullopt;
  std::vector<Wanted> names;
  for (const std::string& w : wanted) {
    if (!PlainName(w)) return std::nullopt;
    Wanted n;
    n.Digits = KeyIdDigits(w);
    if (n.Digits && n.Digits->size() != 8 && n.Digits->size() != 16 && n.Digits->size() != 40)
      return std::nullopt;
    for (char c : w) n.Upper += AsciiUpper(c);
    names.push_back(std::move(n));
  }
  try {
    if (scan.Damaged || scan.Keyblocks.empty()) return std::nullopt;
    bool byDigits = false;
    for (const Wanted& n : names) byDigits = byDigits || n.Digits;
    std::string buffer;
    for (size_t b = 0; b < scan.Keyblocks.size(); ++b) {
      // gpg's own search for a key ID or fingerprint goes by the blob's key table: a key
      // is taken only when the table and the key packet both say so.
      std::optional<std::string> listed;
      if (byDigits) listed = TableFingerprint(file, scan.Keyblocks[b]);
      const std::string_view block = Keyblock(file, scan.Keyblocks[b], buffer);
      if (block.empty()) return std::nullopt;
      // The packets one by one: their user IDs, and the primary key when a key ID is named.
      std::vector<std::string_view> userIds;
      std::optional<OpenPgpKey> primary;
      for (size_t at = 0; at < block.size();) {
        const PacketStep step = StepPacket(block.substr(at), block.size() - at);
        if (step.Error || step.Length > block.size() - at - step.Header) return std::nullopt;
        const std::string_view body = block.substr(at + step.Header, step.Length);
        if (at == 0) {
          if (step.Type != PublicKeyPacket) return std::nullopt;
          bool maybe = false;
          for (const Wanted& n : names) {
            maybe = maybe || (n.Digits && (!listed || listed->ends_with(*n.Digits)));
          }
          if (maybe) {
            primary = ParseOpenPgpKey(Bytes(body), false, true);
            if (!primary) return std::nullopt;
          }
        } else if (step.Type == UserIdPacket) {
          userIds.push_back(body);
        }
        at += step.Header + step.Length;
      }
      for (Wanted& n : names) {
        bool takes = false;
        if (n.Digits) {
          if (!primary || (listed && !listed->ends_with(*n.Digits))) continue;
          const std::string id = n.Digits->size() == 40 ? HexBytes(primary->Fingerprint.View())
                                                         : HexKeyId(primary->KeyId64());
          takes = id.ends_with(*n.Digits);
        } else {
          for (std::string_view u : userIds) takes = takes || HoldsWithoutCase(u, n.Upper);
        }
        if (takes) n.Blocks.push_back(b);
        // A second key for a name, whatever its secret: not the plain case.
        if (n.Blocks.size() > 1) return std::nullopt;
      }
    }
    TrustDb trust;
    if (!trust.Load(home + "/trustdb.gpg")) return std::nullopt;
    std::vector<Key> keys;
    for (const Wanted& n : names) {
      if (n.Blocks.size() != 1) return std::nullopt;
      std::optional<PacketWalk> walk = Walk(file, scan.Keyblocks[n.Blocks[0]], buffer);
      std::optional<Key> k = walk ? Judge(*walk, trust, home, secret, now) : std::nullopt;
      if (!k) return std::nullopt;
      bool listed = false;
      for (const Key& have : keys) listed = listed || have.Fingerprint == k->Fingerprint;
      if (!listed) keys.push_back(std::move(*k));
    }
    return keys;
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

}  // namespace wx::pgp
