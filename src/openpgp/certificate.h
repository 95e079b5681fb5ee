// An OpenPGP certificate (a key of version 4 or later with its user IDs and subkeys) as
// gpg 2.2 judges it: every binding's current self-signature is its newest valid one, and
// from those come the primary user ID, the revocations, the expiries and what each key
// may do. The builder takes the keyblock's packets in file order, so that a reader that
// seeks over the rest of a keyring hands it only what it has read.
//
// The rules:
// - Signatures count only when issued by the primary key; an expired signature (by its
//   own expiry), one dated after now or before the primary key, and one made with MD5
//   (which gpg no longer accepts) are passed over.
// - The key is revoked by any revocation of its own (0x20) before its first user ID.
//   Its newest direct-key signature (0x1F) gives its expiry (when it names one) and its
//   key flags, over what the user IDs say.
// - A user ID's current signature is its newest certification or revocation of its own
//   (0x10-0x13, 0x30; of two of the same time the later in the file): a revocation
//   revokes it, a newer certification takes a revocation back. Only a current
//   certification makes a user ID valid.
// - The primary user ID: of the valid user IDs whose current signature sets the primary
//   flag, the one signed last; else the valid user ID signed last; else (none is valid)
//   any. A tie (the same signing time) goes to the longer user ID, then to the one whose
//   bytes compare greater, so that every reader of the same key picks the same.
// - The key's expiry, unless a direct-key signature gave one: of the valid user IDs whose
//   signature names an expiry, the one signed last. Its key flags likewise.
// - A subkey's binding is its newest unexpired binding signature (0x18); without one it is
//   not valid. Any revocation of its own (0x28) revokes it, whatever the dates. Its expiry
//   and key flags come from the binding.
// - Key flags are masked by what the algorithm can do; without key flags a key may do
//   whatever its algorithm can. A primary key may always certify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "openpgp/openpgp_key.h"
#include "openpgp/signature_info.h"

namespace wx {

// What a key may do, as gpg's usage letters: c, s, e, a.
namespace usage {
constexpr uint8_t Certify = 1, Sign = 2, Encrypt = 4, Authenticate = 8;
constexpr uint8_t Unknown = 0x80;  // key flags that name nothing known here
}  // namespace usage

// What an algorithm can do at all.
uint8_t AlgorithmUsage(uint8_t algorithm);

struct UserIdBinding {
  std::string Text;    // the packet's bytes as they stand (OpenPGP: UTF-8)
  bool Valid = false;  // its current signature is a certification
  bool Revoked = false;
  bool Expired = false;  // its certification has expired
  uint32_t Signed = 0;   // the time of its current certification; 0 when not valid
  bool PrimaryFlag = false;
  uint8_t Usage = 0;       // the certification's key flags as usage bits; 0 when none
  uint32_t KeyExpiry = 0;  // the certification's key expiry (seconds after creation)
};

struct SubkeyBinding {
  uint8_t Version = 4;
  uint8_t Algorithm = 0;
  uint32_t Created = 0;
  uint16_t Bits = 0;
  uint8_t Curve = 0;
  uint64_t KeyId = 0;  // 0 when the builder was given only the algorithm and time
  bool Valid = false;  // bound by a binding signature of the primary key
  bool Revoked = false;
  uint32_t Expires = 0;  // 0: never
  uint8_t Usage = 0;
};

struct Certificate {
  uint8_t Version = 4;
  uint8_t Algorithm = 0;
  uint32_t Created = 0;
  uint64_t KeyId = 0;
  std::vector<UserIdBinding> UserIds;  // in file order, without user attributes
  std::vector<SubkeyBinding> Subkeys;  // in file order
  static constexpr size_t NoUserId = static_cast<size_t>(-1);
  size_t Primary = NoUserId;  // index into UserIds
  bool Revoked = false;
  uint32_t Expires = 0;  // 0: never
  uint8_t Usage = 0;     // of the primary key

  bool ExpiredAt(uint32_t now) const { return Expires != 0 && Expires <= now; }
  // Whether a message can be encrypted to the key now: it is neither revoked nor expired,
  // and the primary key or a valid subkey that is neither may encrypt.
  bool CanEncryptAt(uint32_t now) const;
};

class CertificateBuilder {
 public:
  // now decides which signatures have expired. Without subkeySignatures the subkeys are
  // only counted (none is valid): a list of many keys judges them when it needs them.
  explicit CertificateBuilder(uint32_t now, bool subkeySignatures = true)
      : now_(now), subkeySignatures_(subkeySignatures) {}

  // Starts a certificate, dropping any unfinished one. The key's material is not kept.
  void Key(const OpenPgpKey& key);
  // A user ID (its bytes, cut to maxKept), a user attribute (its signatures belong to no
  // user ID), a subkey: each takes the signatures that follow it. A subkey may be given
  // whole, or by what its usage and expiry need (the algorithm and creation time).
  void UserId(std::string text);
  void UserAttribute();
  void Subkey(const OpenPgpKey& key);
  void Subkey(uint8_t algorithm, uint32_t created);
  void Signature(const SignatureInfo& sig);
  // Whether a signature of this type would count where the builder now stands: the
  // reader need not parse one that would not.
  bool Wants(uint8_t sigType) const;
  // Whether a signature of any type would.
  bool WantsAny() const {
    return started_ && area_ != Area::Attribute && (area_ != Area::Subkey || subkeySignatures_);
  }

  bool Started() const { return started_; }
  // Judges what was given; the certificate stays the builder's until the next Key (its
  // memory is kept from key to key: a keyring has many).
  const Certificate& Finish();

 private:
  enum class Area { Key, UserId, Attribute, Subkey };
  struct UserIdSigs {
    uint32_t Time = 0;
    bool Any = false;
    SignatureInfo Current;
  };
  struct SubkeySigs {
    uint32_t Time = 0;
    bool Any = false;
    SignatureInfo Binding;
  };

  bool OwnSignature(const SignatureInfo& sig) const;

  uint32_t now_;
  bool subkeySignatures_;
  bool started_ = false;
  Certificate cert_;
  KeyDigest fingerprint_;
  Area area_ = Area::Key;
  std::vector<UserIdSigs> uidSigs_;
  std::vector<SubkeySigs> subSigs_;
  bool hasDirect_ = false;
  SignatureInfo direct_;
};

// Till when a key of the certificate (the primary one or a valid subkey, neither revoked)
// may encrypt: 0 none may, UINT32_MAX without expiry, else the latest expiry among them.
uint32_t EncryptUntil(const Certificate& cert);

// Usage as gpg's letters ("scea" order: s, c, e, a), lower case.
std::string UsageLetters(uint8_t usage);

}  // namespace wx
