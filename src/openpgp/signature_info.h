// What the reader needs of a signature packet to tell which user ID is a key's primary
// one, whether the key is revoked and when it expires: its type, its creation time, who
// issued it, and the primary-user-ID and key-expiry fields of a self-signature. The
// signature itself is not checked (the reader only shows keys; PGP checks them when it
// uses them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "openpgp/openpgp_key.h"

namespace wx {

namespace sigtype {
constexpr uint8_t CertFirst = 0x10, CertLast = 0x13, DirectKey = 0x1F, KeyRevocation = 0x20;
}

struct SignatureInfo {
  uint8_t Version = 0;
  uint8_t Type = 0;
  uint32_t Created = 0;
  bool HasIssuer = false;
  uint64_t Issuer = 0;   // the 64-bit key ID (issuer, or the one in the issuer fingerprint)
  KeyDigest IssuerFingerprint;  // Size 0 when the signature names none
  bool PrimaryUserId = false;
  bool HasKeyExpiry = false;
  uint32_t KeyExpiry = 0;  // seconds after the key's creation; 0: never

  // Whether the signature was issued by the key of this key ID and fingerprint.
  bool IssuedBy(uint64_t keyId, const KeyDigest& fingerprint) const;
};

// Versions 3, 4, 5 and 6; nothing for another version or a body too short for its fields.
// Subpackets are read in the hashed area, and the issuer also in the unhashed one (where
// GnuPG puts it), never past the body.
std::optional<SignatureInfo> ParseSignature(std::span<const uint8_t> body);

}  // namespace wx
