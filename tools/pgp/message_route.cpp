#include "message_route.h"

#include <unistd.h>

#include "armor.h"
#include "pgp_env.h"
#include "ring_key_ids.h"
#include "openpgp/packet_walk.h"
#include "session.h"

namespace wx::pgp {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The issuer of a version-4 signature: its issuer subpacket (16), else the end of its
// issuer fingerprint (33).
std::string Version4Issuer(std::string_view body) {
  if (body.size() < 6) return "";
  size_t pos = 4;
  std::string fromFingerprint;
  for (int area = 0; area < 2; ++area) {
    if (pos + 2 > body.size()) return fromFingerprint;
    size_t len =
        (static_cast<unsigned char>(body[pos]) << 8) | static_cast<unsigned char>(body[pos + 1]);
    pos += 2;
    if (pos + len > body.size()) return fromFingerprint;
    std::string_view sub = body.substr(pos, len);
    pos += len;
    for (size_t at = 0; at < sub.size();) {
      size_t n = static_cast<unsigned char>(sub[at]);
      size_t head = 1;
      if (n >= 192 && n < 255) {
        if (at + 1 >= sub.size()) break;
        n = ((n - 192) << 8) + static_cast<unsigned char>(sub[at + 1]) + 192;
        head = 2;
      } else if (n == 255) {
        if (at + 5 > sub.size()) break;
        n = (static_cast<size_t>(static_cast<unsigned char>(sub[at + 1])) << 24) |
            (static_cast<size_t>(static_cast<unsigned char>(sub[at + 2])) << 16) |
            (static_cast<size_t>(static_cast<unsigned char>(sub[at + 3])) << 8) |
            static_cast<unsigned char>(sub[at + 4]);
        head = 5;
      }
      if (n == 0 || at + head + n > sub.size()) break;
      std::string_view data = sub.substr(at + head + 1, n - 1);
      int type = static_cast<unsigned char>(sub[at + head]) & 0x7F;
      if (type == 16 && data.size() == 8) return Hex(data);
      if (type == 33 && data.size() == 21) fromFingerprint = Hex(data.substr(13));
      at += head + n;
    }
  }
  return fromFingerprint;
}

void AddPackets(std::string_view bin, MessageKeys& keys) {
  for (const Packet& p : WalkPackets(bin).Packets) {
    std::string_view b = p.Body;
    if (p.Type == 1 && b.size() >= 9 && (b[0] == 2 || b[0] == 3)) {
      keys.SessionKeyFor.push_back(Hex(b.substr(1, 8)));
    } else if (p.Type == SignaturePacket && !b.empty() && (b[0] == 2 || b[0] == 3) &&
               b.size() >= 15) {
      keys.Signers.push_back({Hex(b.substr(7, 8)), 3});
    } else if (p.Type == SignaturePacket && !b.empty() && b[0] == 4) {
      keys.Signers.push_back({Version4Issuer(b), 4});
    } else if (p.Type == 4 && b.size() >= 12) {
      keys.Signers.push_back({Hex(b.substr(4, 8)), 0});
    }
  }
}

bool HoldsKeyId(const std::vector<Key>& keys, const std::string& id) {
  if (id.empty()) return false;
  for (const Key& k : keys) {
    if (k.Keyid == id) return true;
    for (const Subkey& sub : k.Subkeys) {
      if (sub.Keyid == id) return true;
    }
  }
  return false;
}

// Which of ids the PGP 2.x ring at path holds (its primary keys and subkeys), read here;
// when the ring is not one that is read here (damaged, no regular file, keys of a kind
// not read here), gpg1's listing of both rings answers, or tells what is wrong as before.
std::vector<bool> ClassicHolds(EngineSet& set, bool secret, const std::vector<std::string>& ids) {
  const PgpEnv& env = set.Classic().Env();
  std::optional<std::vector<bool>> held = RingHoldsKeyIds(secret ? env.Secring : env.Pubring, ids);
  // gpg1 is shown both rings: either one damaged stops a look at the other too.
  if (held && !RingHoldsKeyIds(secret ? env.Pubring : env.Secring, {})) held.reset();
  if (held) return *held;
  const std::vector<Key> keys = secret ? set.Classic().SecretKeys() : set.Classic().PublicKeys();
  std::vector<bool> listed;
  for (const std::string& id : ids) listed.push_back(HoldsKeyId(keys, id));
  return listed;
}

// Which of ids the keybox holds: gpg lists only those keys (a damaged keybox was refused
// when its engine was made).
std::vector<bool> ModernHolds(EngineSet& set, const std::vector<std::string>& ids) {
  std::vector<std::string> patterns;
  for (const std::string& id : ids) {
    if (!id.empty()) patterns.push_back("0x" + id);
  }
  const std::vector<Key> keys =
      patterns.empty() ? std::vector<Key>{} : set.Modern().ListOnly(KeyListing::Public, patterns);
  std::vector<bool> held;
  for (const std::string& id : ids) held.push_back(HoldsKeyId(keys, id));
  return held;
}

}  // namespace

MessageKeys KeysOfMessage(std::string_view source) {
  MessageKeys keys;
  std::optional<ArmoredBlock> block = FindArmor(source);
  if (!block) {
    AddPackets(source, keys);
  } else if (block->Kind == "SIGNED MESSAGE") {
    // The clear-signed text is followed by its signature block.
    size_t sig = source.find("-----BEGIN PGP SIGNATURE-----", block->Begin);
    if (sig != std::string_view::npos) {
      if (std::optional<ArmoredBlock> s = FindArmor(source, sig)) AddPackets(s->Data, keys);
    }
  } else {
    AddPackets(block->Data, keys);
  }
  return keys;
}

// Neither ring is listed whole: the PGP 2.x rings are read here for the few key IDs the
// message names, and gpg is asked about the keybox only when its answer can change the
// choice (a version-3 signature, or a signer of the PGP 2.x ring after another signer).
Engine* EngineForMessage(EngineSet& set, std::string_view source) {
  if (!set.Both()) return &set.Main();
  MessageKeys keys = KeysOfMessage(source);
  if (!keys.SessionKeyFor.empty()) {
    for (bool held : ClassicHolds(set, true, keys.SessionKeyFor)) {
      if (held) return &set.Classic();
    }
    return &set.Modern();
  }
  if (keys.Signers.empty()) return nullptr;
  std::vector<std::string> ids;
  // A signature without an issuer: no ring holds it.
  for (const MessageKeys::Signer& s : keys.Signers) ids.push_back(s.Keyid.empty() ? "-" : s.Keyid);
  const std::vector<bool> classic = ClassicHolds(set, false, ids);
  size_t firstClassic = ids.size();
  for (size_t i = 0; i < ids.size() && firstClassic == ids.size(); ++i) {
    if (classic[i]) firstClassic = i;
  }
  const bool versionSays = keys.Signers.front().Version == 3;
  // The keybox decides only for a signer before the first of the PGP 2.x ring's, or when
  // none is the ring's and the first signature is of version 3.
  const size_t ask = firstClassic < ids.size() ? firstClassic : versionSays ? ids.size() : 0;
  if (ask > 0) {
    std::vector<std::string> before;
    for (size_t i = 0; i < ask; ++i) before.push_back(keys.Signers[i].Keyid);
    for (bool held : ModernHolds(set, before)) {
      if (held) return &set.Modern();
    }
  }
  if (firstClassic < ids.size()) return &set.Classic();
  return versionSays ? &set.Classic() : &set.Modern();
}

CheckedMessage CheckOrDecrypt(EngineSet& set, std::string_view source, const std::string& in,
                              const std::string& plain, bool& badPassphrase, bool inReady) {
  if (!inReady) WriteScratchFile(in, std::string(source));
  Engine* by = EngineForMessage(set, source);
  if (by) return {by, by->Decrypt(in, plain, badPassphrase)};
  CheckedMessage checked{&set.Modern(), set.Modern().Decrypt(in, plain, badPassphrase)};
  std::optional<std::string> missing = checked.Result.Arg("ERRSIG");
  if (!missing || checked.Result.Has("BEGIN_DECRYPTION")) return checked;
  std::string id = missing->substr(0, missing->find(' '));
  if (!ClassicHolds(set, false, {id.size() == 16 ? id : std::string("-")}).front()) return checked;
  unlink(plain.c_str());  // GnuPG 2's plaintext, of this run: gpg1 writes it anew
  return {&set.Classic(), set.Classic().Decrypt(in, plain, badPassphrase)};
}

}  // namespace wx::pgp
