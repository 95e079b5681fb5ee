// The keys of a keyring as gpg1 lists them, and PGP's way of naming a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "child_runner.h"
#include "gpg.h"

namespace wx::pgp {

struct KeySignature {
  char Check = ' ';   // gpg1's verdict in -kc: '!' good, '-' bad, '?' no key, '%' error
  std::string Keyid;  // 16 hexadecimal digits
  uint32_t Created = 0;
  std::string UserId;  // of the signer, when known
};

struct KeyUserId {
  std::string Text;
  std::vector<KeySignature> Signatures;
};

// A subkey, as far as naming the key that asks for a pass phrase needs it.
struct Subkey {
  std::string Keyid;
  int Algorithm = 0;
  std::string Curve;
};

struct Key {
  std::string Keyid;  // 16 hexadecimal digits, upper case
  int Bits = 0;
  int Algorithm = 0;
  std::string Curve;  // "ed25519", "nistp256", ...; empty for RSA, DSA, Elgamal
  // gpg's validity of the key (--with-colons field 2): 'u' ultimate, 'f' full, 'm'
  // marginal, 'n' never, 'q' or '-' unknown, 'e' expired, 'r' revoked, 'i' invalid,
  // 'd' disabled.
  char Validity = '-';
  std::string Capabilities;  // field 12: upper-case letters for the key as a whole
  std::vector<Subkey> Subkeys;
  uint32_t Created = 0;
  std::string Fingerprint;  // 32 digits for a version-3 key, 40 for version 4
  std::vector<KeyUserId> UserIds;

  std::string ShortId() const { return Keyid.substr(Keyid.size() - 8); }
  std::string FirstUserId() const { return UserIds.empty() ? "" : UserIds.front().Text; }
  bool IsVersion3() const { return Fingerprint.size() == 32; }
};

// "RSA", "Ed25519", "Cv25519", "NIST P-256", "DSA", ...
std::string AlgorithmName(int algorithm, const std::string& curve);
// "your Ed25519 secret key": the key a NEED_PASSPHRASE status line (its arguments) asks
// for, named by its algorithm, found among keys.
std::string SecretKeyWhat(const std::vector<Key>& keys, const std::string& needPassphrase);

// "your RSA secret key", named by the primary key's algorithm.
std::string SecretKeyOf(const Key& key);

enum class KeyListing { Public, Secret, Signatures, CheckSignatures };

// Lists the keys of the keyring (the public ring, or the secret one for Secret); with
// only, just the keys those gpg patterns name (none when no key matches). Throws
// PgpFailure(InvalidFile) when gpg1 cannot read it.
std::vector<Key> ListKeys(Gpg& gpg, const std::string& pubring, const std::string& secring,
                          KeyListing what, const std::vector<std::string>& only = {});

// PGP's user ID match: "0x" and up to 16 hexadecimal digits match the end of the key ID,
// "0x" and 32, 40 or 64 digits the whole fingerprint; anything else is a case-insensitive
// part of one of the key's user IDs.
bool KeyMatches(const Key& key, const std::string& wanted);

// The digits of a key ID or fingerprint that wanted names ("0x..."), upper case; nullopt
// when wanted is a user ID.
std::optional<std::string> KeyIdDigits(const std::string& wanted);

// A gpg pattern that lists every key wanted names by the rule above (and maybe more),
// in keyring order: "*" and a name of printable ASCII (gpg's substring of a user ID,
// without case, as PGP's), "0x" and 8 or 16 digits (gpg's key ID of the key or a
// subkey), "0x" and 40 (a fingerprint). nullopt when gpg has no such search (a name
// beyond ASCII, another number of digits).
std::optional<std::string> GpgPatternFor(const std::string& wanted);

// The key that wanted names: the first whose user ID holds it, or the one key whose key
// ID ends in its digits. A key ID that more than one key ends in is refused
// (PgpFailure AmbiguousKeyId), naming them all. nullptr when none matches.
const Key* FindOneKey(const std::vector<Key>& keys, const std::string& wanted);
// The key whose key ID (or, given 40 digits, fingerprint) is id, or one of whose subkeys
// has that key ID (a signing subkey's signature); nullptr when none.
const Key* KeyById(const std::vector<Key>& keys, const std::string& id);

std::string PgpDate(uint32_t t);                     // 1996/01/31
std::string PgpFingerprint(const std::string& hex);  // 12 34 ... 9A  BC ... (PGP 2.6 spacing)
std::string KeyLine(const Key& key);
std::string KeyDescription(const Key& key);  // "Key for user ID: ..." and the size line  // "pub
                                             // 1024/8AE4C7D3 1996/01/01  Alice <alice@...>"

}  // namespace wx::pgp
