/*
 * Keeps one fixed table of curves and hands out small numbers for its rows. CurveFromOid turns a
 * key's OID into a row number, and CurveById and CurveName lead from that number back to the row's
 * data. DottedOid does not use the table: it decodes the OID's bytes itself.
 */
#include "openpgp/curves.h"

#include <algorithm>
#include <array>
#include <vector>

namespace wx {

namespace {

struct CurveOid {
  std::vector<uint8_t> Oid;
  CurveInfo Info;
};

// The OIDs of RFC 6637, RFC 9580 and GnuPG; X25519 and Ed25519 also by their RFC 8410
// OIDs, which some programs write.
const std::array<CurveOid, 13>& Curves() {
  // A row's place is its number, so inserting or moving rows changes the numbers. Ed25519 is both
  // 1 and 12, and Cv25519 both 2 and 13, so these are recognised by name, not by number.
  static const std::array<CurveOid, 13> curves = {{
      {{0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01}, {"Ed25519", 255}},
      {{0x2B, 0x06, 0x01, 0x04, 0x01, 0x97, 0x55, 0x01, 0x05, 0x01}, {"Cv25519", 255}},
      {{0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}, {"NIST P-256", 256}},
      {{0x2B, 0x81, 0x04, 0x00, 0x22}, {"NIST P-384", 384}},
      {{0x2B, 0x81, 0x04, 0x00, 0x23}, {"NIST P-521", 521}},
      {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x07}, {"brainpoolP256r1", 256}},
      {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x0B}, {"brainpoolP384r1", 384}},
      {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x0D}, {"brainpoolP512r1", 512}},
      {{0x2B, 0x81, 0x04, 0x00, 0x0A}, {"secp256k1", 256}},
      {{0x2B, 0x65, 0x71}, {"Ed448", 448}},
      {{0x2B, 0x65, 0x6F}, {"X448", 448}},
      {{0x2B, 0x65, 0x70}, {"Ed25519", 255}},
      {{0x2B, 0x65, 0x6E}, {"Cv25519", 255}},
  }};
  return curves;
}

}  // namespace

uint8_t CurveFromOid(std::span<const uint8_t> oid) {
  const auto& curves = Curves();
  for (size_t i = 0; i < curves.size(); ++i)
    if (std::ranges::equal(curves[i].Oid, oid)) return static_cast<uint8_t>(i + 1);
  return 0;
}

const CurveInfo* CurveById(uint8_t id) {
  if (id < 1 || id > Curves().size()) return nullptr;
  return &Curves()[id - 1].Info;
}

std::string CurveName(uint8_t id) {
  const CurveInfo* c = CurveById(id);
  return c ? c->Name : "unknown curve";
}

std::string DottedOid(std::span<const uint8_t> oid) {
  // A set top bit says that more bytes follow, so a last byte with it would leave a number
  // unfinished.
  if (oid.empty() || (oid[0] & 0x80) || (oid.back() & 0x80)) return {};
  // Appended piece by piece: g++ 12 at -O3 warns falsely about the concatenated form.
  std::string out = std::to_string(oid[0] / 40);
  out += '.';
  out += std::to_string(oid[0] % 40);
  uint64_t arc = 0;
  for (size_t i = 1; i < oid.size(); ++i) {
    // Up to 2^56, the shift by 7 below still fits in 64 bits.
    if (arc > (uint64_t{1} << 56)) return {};
    // Seven bits a byte, highest first: 0xDA 0x47 gives 90, then 90 * 128 + 71 = 11591.
    arc = arc << 7 | (oid[i] & 0x7F);
    if (!(oid[i] & 0x80)) {
      out += '.';
      out += std::to_string(arc);
      arc = 0;
    }
  }
  return out;
}

}  // namespace wx
