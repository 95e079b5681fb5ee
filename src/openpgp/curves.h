// The elliptic curves of OpenPGP keys, known by the OID a key packet names: the name the
// key details give, and the key length gpg gives (255 for the 25519 curves, 256 for
// NIST P-256, ...).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace wx {

struct CurveInfo {
  const char* Name;
  uint16_t Bits;
};

// The curve of an OID (its DER contents, without tag and length): a number from 1, or 0
// for a curve not known here.
uint8_t CurveFromOid(std::span<const uint8_t> oid);
// The curve of a number CurveFromOid gave; nothing for 0 or a number out of range.
const CurveInfo* CurveById(uint8_t id);
// "Ed25519", "NIST P-256", ...; "unknown curve" for 0.
std::string CurveName(uint8_t id);

// An OID in dotted decimal ("1.3.6.1.4.1.11591.15.1"); empty when it is not well formed.
std::string DottedOid(std::span<const uint8_t> oid);

}  // namespace wx
