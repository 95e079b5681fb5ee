/*
 * Lists keys by running gpg with colon output, puts their user IDs into keyring order, then finds
 * single keys in the list and words them for messages. ListKeys makes the vector that FindOneKey,
 * KeyById and SecretKeyWhat search. KeyIdDigits decides whether a wanted name is a hex key ID or
 * user ID text, and GpgPatternFor, KeyMatches and FindOneKey rest on that choice. FindOneKey and
 * KeyById return pointers into the caller's vector, so it must outlive them and not be resized
 * meanwhile.
 */
#include "keys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "colon_listing.h"
#include "exit_codes.h"
#include "openpgp/packet_walk.h"

namespace wx::pgp {
namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a signed char gives for bytes above 0x7F,
  // hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// PGP 2.6 names a key by its first user ID in the keyring; gpg1 lists its own choice of
// primary user ID first. The user IDs of each key in keyring order, keys in file order.
std::vector<std::vector<std::string>> UserIdsInKeyringOrder(const std::string& path) {
  // A file that cannot be opened raises no error here; it reads as empty data.
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const PacketWalk walk = WalkPackets(data);
  std::vector<std::vector<std::string>> order;
  for (const Packet& p : walk.Packets) {
    if (p.Type == PublicKeyPacket || p.Type == SecretKeyPacket) {
      // Only main key packets open a new entry, so subkeys do not upset the count of keys. A user
      // ID before the first key has no entry to go to and is dropped.
      order.emplace_back();
    } else if (p.Type == UserIdPacket && !order.empty()) {
      order.back().emplace_back(p.Body);
    }
  }
  return order;
}

// Puts ids in the order of ring (the same user IDs); false when they are not the same.
bool InRingOrder(std::vector<KeyUserId>& ids, const std::vector<std::string>& ring) {
  if (ids.size() != ring.size()) return false;
  // Built apart from ids, so a text that is missing halfway through leaves ids as it was.
  std::vector<KeyUserId> sorted;
  for (const std::string& text : ring) {
    const auto it =
        std::find_if(ids.begin(), ids.end(), [&](const KeyUserId& u) { return u.Text == text; });
    if (it == ids.end()) return false;
    sorted.push_back(*it);
  }
  ids = std::move(sorted);
  return true;
}

// Puts each key's user IDs in keyring order, where the keyring and the listing agree on
// the keys; otherwise the listing stays as gpg1 gave it.
void KeepKeyringOrder(std::vector<Key>& keys, const std::string& path) {
  const auto order = UserIdsInKeyringOrder(path);
  // Keys are paired by position alone, so the counts must agree. Where one pair's user IDs differ,
  // InRingOrder returns false and just that key keeps gpg's order.
  if (order.size() != keys.size()) return;
  for (size_t i = 0; i < keys.size(); ++i) InRingOrder(keys[i].UserIds, order[i]);
}

// The same for a few keys picked from the ring: each takes the order of the ring's key
// with the same user IDs, where all the ring's keys with those user IDs agree on it.
void KeepKeyringOrderOfSome(std::vector<Key>& keys, const std::string& path) {
  const auto order = UserIdsInKeyringOrder(path);
  for (Key& key : keys) {
    std::optional<std::vector<KeyUserId>> chosen;
    bool agree = true;
    for (const std::vector<std::string>& ring : order) {
      // InRingOrder reorders its argument, so each ring key is tried on a fresh copy.
      std::vector<KeyUserId> ids = key.UserIds;
      if (!InRingOrder(ids, ring)) continue;
      // With ring keys holding A, B and B, A, a listed key with both user IDs fits either one. The
      // orders differ, so agree turns false and the key keeps the listing's order.
      if (chosen && !std::equal(chosen->begin(), chosen->end(), ids.begin(), ids.end(),
                                [](const KeyUserId& a, const KeyUserId& b) {
                                  return a.Text == b.Text;
                                })) {
        agree = false;
      }
      if (!chosen) chosen = std::move(ids);
    }
    if (chosen && agree) key.UserIds = std::move(*chosen);
  }
}

}  // namespace

std::vector<Key> ListKeys(Gpg& gpg, const std::string& pubring, const std::string& secring,
                          KeyListing what, const std::vector<std::string>& only) {
  GpgRun run;
  run.Pubring = pubring;
  run.Secring = secring;
  // The second --fingerprint makes gpg print subkey fingerprints too.
  run.Args = {"--with-colons", "--fixed-list-mode", "--fingerprint", "--fingerprint"};
  switch (what) {
    case KeyListing::Public:
      run.Args.push_back("--list-keys");
      break;
    case KeyListing::Secret:
      run.Args.push_back("--list-secret-keys");
      break;
    case KeyListing::Signatures:
      run.Args.push_back("--list-sigs");
      break;
    case KeyListing::CheckSignatures:
      run.Args.push_back("--check-sigs");
      break;
  }
  if (!only.empty()) {
    // Ends the options, so a pattern that starts with a dash is still taken as a name.
    run.Args.push_back("--");
    run.Args.insert(run.Args.end(), only.begin(), only.end());
  }
  GpgResult r = gpg.Run(run);
  // gpg1 ends with 2 after a bad signature in --check-sigs; the listing is still whole.
  // Patterns that match no key end with 2 and list nothing.
  bool listed = r.Out.find("\npub:") != std::string::npos || r.Out.starts_with("pub:") ||
                r.Out.find("\nsec:") != std::string::npos || r.Out.starts_with("sec:");
  // No match is an empty result, not an error. A failed run that did list keys goes on to the next
  // test.
  if (!only.empty() && r.ExitCode != 0 && !listed) return {};
  if (r.ExitCode != 0 && what != KeyListing::CheckSignatures) {
    throw PgpFailure{InvalidFile, "Cannot read keyring '" +
                                      (what == KeyListing::Secret ? secring : pubring) + "'."};
  }
  std::vector<Key> keys = ParseColonListing(r.Out, false);
  const std::string& ring = what == KeyListing::Secret ? secring : pubring;
  // Without patterns the listing covers the whole ring and positions line up; with patterns they
  // do not, so keys are matched by their user IDs.
  if (only.empty()) {
    KeepKeyringOrder(keys, ring);
  } else {
    KeepKeyringOrderOfSome(keys, ring);
  }
  return keys;
}

// Gives the digits in upper case, or nullopt, which the callers here take to mean user ID text.
// "0x12ab" gives "12AB"; "0x" alone, "0xZZ" and a 20-digit number give nullopt.
std::optional<std::string> KeyIdDigits(const std::string& wanted) {
  if (wanted.size() <= 2 || wanted[0] != '0' || (wanted[1] != 'x' && wanted[1] != 'X')) {
    return std::nullopt;
  }
  std::string hex = Upper(wanted.substr(2));
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (hex.size() > 16 && hex.size() != 32 && hex.size() != 40 && hex.size() != 64) {
    return std::nullopt;
  }
  return hex;
}

std::optional<std::string> GpgPatternFor(const std::string& wanted) {
  if (std::optional<std::string> hex = KeyIdDigits(wanted)) {
    // "0x1234abcd" becomes "0x1234ABCD", while a shorter ID such as "0x12ab" gets no pattern,
    // though KeyMatches can still compare it.
    if (hex->size() == 8 || hex->size() == 16 || hex->size() == 40) return "0x" + *hex;
    return std::nullopt;
  }
  if (wanted.empty()) return std::nullopt;
  for (char c : wanted) {
    // Bytes above 0x7F fail one of the two tests whether char is signed or not, so only printable
    // ASCII gets through.
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  // The star asks gpg for a match anywhere in the user ID, as KeyMatches does.
  return "*" + wanted;
}

bool KeyMatches(const Key& key, const std::string& wanted) {
  if (std::optional<std::string> hex = KeyIdDigits(wanted)) {
    if (hex->size() > 16) return key.Fingerprint == *hex;
    // Shorter IDs are compared with the tail: "0xCDEF" matches 0123456789ABCDEF from offset 12.
    // The size test comes first because the subtraction would wrap on a shorter Keyid.
    return key.Keyid.size() >= hex->size() &&
           key.Keyid.compare(key.Keyid.size() - hex->size(), hex->size(), *hex) == 0;
  }
  // Empty text is found in any user ID, so it matches every key that has one.
  std::string want = Upper(wanted);
  for (const KeyUserId& u : key.UserIds) {
    if (Upper(u.Text).find(want) != std::string::npos) return true;
  }
  return false;
}

// Returns null when nothing matches. A key ID shared by different fingerprints throws, but the
// same key listed twice is not ambiguous.
const Key* FindOneKey(const std::vector<Key>& keys, const std::string& wanted) {
  const Key* first = nullptr;
  std::string others;
  const bool byKeyId = KeyIdDigits(wanted).has_value();
  for (const Key& k : keys) {
    if (!KeyMatches(k, wanted)) continue;
    if (!first) {
      first = &k;
      if (!byKeyId) return first;  // a user ID: PGP takes the first key that holds it
    } else if (k.Fingerprint != first->Fingerprint) {
      others += "  " + KeyLine(k) +
                "\n          Key fingerprint = " + PgpFingerprint(k.Fingerprint) + "\n";
    }
  }
  // Past this line first is set, and wanted is a key ID, since a user ID match has already
  // returned. Both dereferences below depend on that.
  if (others.empty()) return first;
  // Version-3 key IDs are the modulus's low bits: anyone who makes a key can choose them.
  std::string text = "Key ID " + wanted + " matches more than one key:\n  " + KeyLine(*first) +
                     "\n          Key fingerprint = " + PgpFingerprint(first->Fingerprint) + "\n" +
                     others +
                     "A key ID can be copied by anyone who makes a key: name the key by its "
                     "whole fingerprint (0x and all its digits).";
  if (KeyIdDigits(wanted)->size() <= 4) {
    text +=
        "\nFour-digit key IDs (PGPVERSION 2.3) often match several keys of a large "
        "keyring: set PGPVERSION = 2.6.3 in WENDAX.CFG.";
  }
  throw PgpFailure{AmbiguousKeyId, text};
}

// A curve name wins over the number: 19 with "nistp256" gives "NIST P-256", and 19 with no curve
// gives "ECDSA".
std::string AlgorithmName(int algorithm, const std::string& curve) {
  static const std::pair<const char*, const char*> curves[] = {
      {"ed25519", "Ed25519"},     {"cv25519", "Cv25519"},     {"ed448", "Ed448"},
      {"cv448", "X448"},          {"nistp256", "NIST P-256"}, {"nistp384", "NIST P-384"},
      {"nistp521", "NIST P-521"}, {"secp256k1", "secp256k1"}};
  for (const auto& [name, shown] : curves) {
    if (curve == name) return shown;
  }
  if (!curve.empty()) return curve;  // brainpoolP256r1 and the like, as gpg names them
  switch (algorithm) {
    case 1:
    case 2:
    case 3:
      return "RSA";
    case 16:
    case 20:
      return "Elgamal";
    case 17:
      return "DSA";
    case 18:
      return "ECDH";
    case 19:
      return "ECDSA";
    case 22:
      return "EdDSA";
    default:
      return "algorithm " + std::to_string(algorithm);
  }
}

std::string SecretKeyWhat(const std::vector<Key>& keys, const std::string& needPassphrase) {
  // "KEYID MAINKEYID ALGO LENGTH"
  std::string words[3];
  size_t pos = 0;
  for (std::string& w : words) {
    size_t end = needPassphrase.find(' ', pos);
    w = needPassphrase.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // When the words run out, pos stops at the end, where substr gives an empty string instead of
    // throwing.
    pos = end == std::string::npos ? needPassphrase.size() : end + 1;
  }
  for (const Key& k : keys) {
    if (k.Keyid == Upper(words[0]))
      return "your " + AlgorithmName(k.Algorithm, k.Curve) + " secret key";
    for (const Subkey& sub : k.Subkeys) {
      if (sub.Keyid == Upper(words[0])) {
        return "your " + AlgorithmName(sub.Algorithm, sub.Curve) + " secret key";
      }
    }
  }
  // The key is not in the list, so only the number is left to name it: 22 gives "EdDSA" here,
  // without a curve. A missing word reads as 0 and gives the plain wording.
  int algorithm = std::atoi(words[2].c_str());
  return algorithm > 0 ? "your " + AlgorithmName(algorithm, "") + " secret key" : "your secret key";
}

std::string SecretKeyOf(const Key& key) {
  return "your " + AlgorithmName(key.Algorithm, key.Curve) + " secret key";
}

std::string PgpDate(uint32_t t) {
  // The date is in UTC, so a key shows the same day in every time zone.
  time_t tt = t;
  tm parts{};
  gmtime_r(&tt, &parts);
  char buf[32];
  strftime(buf, sizeof buf, "%Y/%m/%d", &parts);
  return buf;
}

std::string PgpFingerprint(const std::string& hex) {
  std::string out;
  // 32 digits go in pairs with a double space after the eighth; other lengths go in fours with the
  // wide gap at half, so 40 digits make two blocks of five groups.
  if (hex.size() == 32) {
    for (size_t i = 0; i < 32; i += 2) {
      if (i) out += i == 16 ? "  " : " ";
      out += hex.substr(i, 2);
    }
  } else {
    for (size_t i = 0; i < hex.size(); i += 4) {
      if (i) out += i == hex.size() / 2 ? "  " : " ";
      out += hex.substr(i, 4);
    }
  }
  return out;
}

std::string KeyDescription(const Key& k) {
  return "Key for user ID: " + k.FirstUserId() + "\n" + std::to_string(k.Bits) +
         "-bit key, Key ID " + k.ShortId() + ", created " + PgpDate(k.Created) + "\n";
}

std::string KeyLine(const Key& key) {
  // Pads to four places so that lines align: 768 becomes " 768".
  std::string bits = std::to_string(key.Bits);
  while (bits.size() < 4) bits = " " + bits;
  return bits + "/" + key.ShortId() + " " + PgpDate(key.Created) + " " + key.FirstUserId();
}

// Compares exactly, so id must be in the same letter case as the list. A subkey's ID gives the
// main key that holds it; no match gives null.
const Key* KeyById(const std::vector<Key>& keys, const std::string& id) {
  for (const Key& k : keys) {
    if (k.Keyid == id || (id.size() == 40 && k.Fingerprint == id)) return &k;
    for (const Subkey& sub : k.Subkeys) {
      if (sub.Keyid == id) return &k;  // a signing subkey's signature
    }
  }
  return nullptr;
}

}  // namespace wx::pgp
