// What the certificate model needs of a signature packet to tell which user ID is a key's
// primary one, whether the key is revoked, when it expires and what it may do: its type,
// its creation time and expiry, who issued it, its hash, and the primary-user-ID, key
// expiry and key flags fields of a self-signature. The signature itself is not checked
// (gpg checked it when it stored the key; PGP checks it when it uses the key).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "openpgp/openpgp_key.h"

namespace wx {

namespace sigtype {
constexpr uint8_t CertFirst = 0x10, CertLast = 0x13, SubkeyBinding = 0x18, DirectKey = 0x1F,
                  KeyRevocation = 0x20, SubkeyRevocation = 0x28, CertRevocation = 0x30;
}

struct SignatureInfo {
  uint8_t Version = 0;
  uint8_t Type = 0;
  uint32_t Created = 0;
  bool HasIssuer = false;
  uint64_t Issuer = 0;          // the 64-bit key ID (issuer, or the one in the issuer fingerprint)
  KeyDigest IssuerFingerprint;  // Size 0 when the signature names none
  bool PrimaryUserId = false;
  bool HasKeyExpiry = false;
  uint32_t KeyExpiry = 0;  // seconds after the key's creation; 0: never
  uint32_t SigExpiry = 0;  // seconds after the signature's creation; 0: never
  bool HasKeyFlags = false;
  uint8_t KeyFlags = 0;  // the first byte of the key flags
  uint8_t HashAlgorithm = 0;

  // Whether the signature has expired by now (its own expiry, not the key's).
  bool ExpiredAt(uint32_t now) const {
    return SigExpiry != 0 && uint64_t{Created} + SigExpiry <= now;
  }

  // Whether the signature was issued by the key of this key ID and fingerprint.
  bool IssuedBy(uint64_t keyId, const KeyDigest& fingerprint) const;
};

// Versions 3, 4, 5 and 6; nothing for another version or a body too short for its fields.
// Subpackets are read in the hashed area, and the issuer also in the unhashed one (where
// GnuPG puts it), never past the body.
std::optional<SignatureInfo> ParseSignature(std::span<const uint8_t> body);

}  // namespace wx
