// Keygrips of elliptic-curve keys go through libgcrypt, which ends the whole process on a
// point it cannot print: a key whose point does not have its curve's size gets no keygrip
// (and so never counts as one of the home's own keys) instead of ending the program.
#include "openpgp/keygrip.h"

#include <gtest/gtest.h>

#include <vector>

#include "openpgp/curves.h"

namespace wx {
namespace {

// The DER contents of the Ed25519 and NIST P-256 OIDs.
const std::vector<uint8_t> Ed25519Oid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01};
const std::vector<uint8_t> P256Oid = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};

std::vector<uint8_t> Point(uint8_t prefix, size_t bytes) {
  std::vector<uint8_t> q(bytes + 1, 0x11);
  q[0] = prefix;
  return q;
}

struct PointCase {
  const char* name;
  uint8_t algorithm;
  const std::vector<uint8_t>* oid;
  std::vector<uint8_t> q;
  bool grip;
};

TEST(KeygripTest, OnlyAPointOfItsCurvesSizeReachesLibgcrypt) {
  const PointCase cases[] = {
      {"Ed25519, 0x40 and 32 bytes", algorithm::EdDsa, &Ed25519Oid, Point(0x40, 32), true},
      {"Ed25519, one byte short", algorithm::EdDsa, &Ed25519Oid, Point(0x40, 31), false},
      {"Ed25519, one byte over", algorithm::EdDsa, &Ed25519Oid, Point(0x40, 33), false},
      {"Ed25519 without its prefix", algorithm::EdDsa, &Ed25519Oid, Point(0x04, 32), false},
      {"P-256, 0x04 and two coordinates", algorithm::Ecdsa, &P256Oid, Point(0x04, 64), true},
      {"P-256, cut short", algorithm::Ecdsa, &P256Oid, Point(0x04, 40), false},
      {"P-256, a single byte", algorithm::Ecdsa, &P256Oid, {0x04}, false},
  };
  for (const PointCase& c : cases) {
    OpenPgpKey key;
    key.Algorithm = c.algorithm;
    key.Known = true;
    key.Curve = CurveFromOid(*c.oid);
    key.Material.Oid = *c.oid;
    key.Material.Mpi[0] = c.q;
    key.Material.MpiCount = 1;
    EXPECT_EQ(KeyKeygrip(key).has_value(), c.grip) << c.name;
  }
}

TEST(KeygripTest, AnUnknownCurveOrMissingNumbersGiveNoKeygrip) {
  const std::vector<uint8_t> unknownOid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x01};
  const std::vector<uint8_t> q = Point(0x40, 32);
  OpenPgpKey ecc;
  ecc.Algorithm = algorithm::EdDsa;
  ecc.Known = true;
  ecc.Material.Oid = unknownOid;
  ecc.Material.Mpi[0] = q;
  ecc.Material.MpiCount = 1;
  EXPECT_FALSE(KeyKeygrip(ecc));

  const std::vector<uint8_t> n(128, 0xC5);
  OpenPgpKey rsa;
  rsa.Algorithm = algorithm::Rsa;
  rsa.Known = true;
  rsa.Material.Mpi[0] = n;
  rsa.Material.MpiCount = 1;  // no exponent
  EXPECT_FALSE(KeyKeygrip(rsa));
}

}  // namespace
}  // namespace wx
