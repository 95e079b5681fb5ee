/*
 * Reads what a signature packet says about itself: its type, times, hash algorithm, issuer and key
 * properties. ParseSignature takes versions 2 and 3 from fixed places; for versions 4 to 6 it runs
 * ReadSubpackets over the hashed area and then the unhashed one, both filling the same
 * SignatureInfo. IssuedBy then matches the result against a key.
 */
#include "openpgp/signature_info.h"

namespace wx {

namespace {

namespace subpacket {
constexpr uint8_t Created = 2, SigExpiry = 3, KeyExpiry = 9, Issuer = 16, PrimaryUserId = 25,
                  KeyFlags = 27, IssuerFingerprint = 33;
}

uint32_t BE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint64_t BE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// Reads the subpackets of one area; false when a length runs past it.
bool ReadSubpackets(std::span<const uint8_t> area, SignatureInfo& sig, bool hashed) {
  size_t pos = 0;
  while (pos < area.size()) {
    const uint8_t o = area[pos];
    uint64_t length = 0;
    if (o < 192) {
      length = o;
      pos += 1;
    } else if (o < 255) {
      if (pos + 2 > area.size()) return false;
      // Two-byte lengths go up to a first byte of 254 here, as subpackets have no partial lengths:
      // 200 and 5 give (8 << 8) + 5 + 192 = 2245.
      length = ((uint64_t{o} - 192) << 8) + area[pos + 1] + 192;
      pos += 2;
    } else {
      if (pos + 5 > area.size()) return false;
      length = BE32(&area[pos + 1]);
      pos += 5;
    }
    // The length counts the type byte, so 0 is malformed, and the check keeps the read of that
    // byte and the length - 1 below in range.
    if (length == 0 || length > area.size() - pos) return false;
    // The top bit is the critical flag, not part of the type.
    const uint8_t type = area[pos] & 0x7F;
    const auto data = area.subspan(pos + 1, static_cast<size_t>(length - 1));
    pos += static_cast<size_t>(length);
    if (type == subpacket::Issuer && data.size() == 8) {
      sig.HasIssuer = true;
      sig.Issuer = BE64(data.data());
    } else if (type == subpacket::IssuerFingerprint && data.size() >= 21) {
      const uint8_t version = data[0];
      const size_t size = data.size() - 1;
      if ((version == 4 && size == 20) || ((version == 5 || version == 6) && size == 32)) {
        std::copy(data.begin() + 1, data.end(), sig.IssuerFingerprint.Bytes.begin());
        sig.IssuerFingerprint.Size = static_cast<uint8_t>(size);
        sig.HasIssuer = true;
        // The same bytes KeyId64 takes: the last 8 of a 20-byte fingerprint, after the version
        // byte and 12 more, or the first 8 of a 32-byte one.
        sig.Issuer = BE64(version == 4 ? &data[1 + 12] : &data[1]);
      }
    } else if (!hashed) {
      continue;  // only the issuer counts where the signature does not cover it
    } else if (type == subpacket::Created && data.size() == 4) {
      sig.Created = BE32(data.data());
    } else if (type == subpacket::KeyExpiry && data.size() == 4) {
      sig.HasKeyExpiry = true;
      sig.KeyExpiry = BE32(data.data());
    } else if (type == subpacket::PrimaryUserId && data.size() == 1) {
      sig.PrimaryUserId = data[0] != 0;
    } else if (type == subpacket::SigExpiry && data.size() == 4) {
      sig.SigExpiry = BE32(data.data());
    } else if (type == subpacket::KeyFlags && !data.empty()) {
      sig.HasKeyFlags = true;
      sig.KeyFlags = data[0];
    }
  }
  return true;
}

}  // namespace

bool SignatureInfo::IssuedBy(uint64_t keyId, const KeyDigest& fingerprint) const {
  // A fingerprint, when the signature has one, decides alone; a matching key ID does not make up
  // for a different fingerprint.
  if (IssuerFingerprint.Size > 0) return IssuerFingerprint == fingerprint;
  return HasIssuer && Issuer == keyId;
}

std::optional<SignatureInfo> ParseSignature(std::span<const uint8_t> body) {
  if (body.empty()) return std::nullopt;
  SignatureInfo sig;
  sig.Version = body[0];
  if (sig.Version == 2 || sig.Version == 3) {
    // Version, 5 (the hashed length), type, time, issuer key ID.
    if (body.size() < 15 || body[1] != 5) return std::nullopt;
    sig.Type = body[2];
    sig.Created = BE32(&body[3]);
    sig.HasIssuer = true;
    sig.Issuer = BE64(&body[7]);
    // Byte 15 is the public-key algorithm and 16 the hash; a body that ends before it still
    // parses, with 0.
    sig.HashAlgorithm = body.size() > 16 ? body[16] : 0;
    return sig;
  }
  if (sig.Version < 4 || sig.Version > 6) return std::nullopt;
  // Version 6 counts its subpacket areas in four bytes, versions 4 and 5 in two.
  const size_t countBytes = sig.Version == 6 ? 4 : 2;
  // Covers the four fixed bytes and the first area's count, so the reads of body[1] and body[3]
  // stay inside.
  if (body.size() < 4 + countBytes) return std::nullopt;
  sig.Type = body[1];
  sig.HashAlgorithm = body[3];
  size_t pos = 4;
  auto area = [&](bool hashed) {
    if (pos + countBytes > body.size()) return false;
    const uint64_t n =
        countBytes == 4 ? BE32(&body[pos]) : uint64_t{body[pos]} << 8 | body[pos + 1];
    pos += countBytes;
    // Compared by subtraction, as pos is already known to be within the body and nothing can wrap.
    if (n > body.size() - pos) return false;
    const bool ok = ReadSubpackets(body.subspan(pos, static_cast<size_t>(n)), sig, hashed);
    pos += static_cast<size_t>(n);
    return ok;
  };
  // The order matters: both calls move the same pos, and the hashed area comes first in the body.
  // What follows the two areas is not read.
  if (!area(true) || !area(false)) return std::nullopt;
  return sig;
}

}  // namespace wx
