/*
 * Turns the body of a key packet into an OpenPgpKey and prints fingerprints and algorithm names.
 * ParseOpenPgpKey reads the six bytes the versions share and hands the key on to ParseV4 or
 * ParseV5V6, which walk the algorithm's numbers through a FieldReader and then hash a short length
 * header followed by the public part of the body. The spans in Material point into the caller's
 * body, so that buffer must outlive their use.
 */
#include "openpgp/openpgp_key.h"

#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include "openpgp/curves.h"

namespace wx {

namespace {

// Walks the public fields of a key body, never past its end.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> body) : body_(body) {}
  bool Mpi(std::span<const uint8_t>* value, uint16_t* bits = nullptr) {
    if (pos_ + 2 > body_.size()) return false;
    const uint16_t count = static_cast<uint16_t>(body_[pos_] << 8 | body_[pos_ + 1]);
    // The count is in bits and the value takes whole bytes: 2047 bits give (2047 + 7) / 8 = 256
    // bytes.
    const size_t bytes = (size_t{count} + 7) / 8;
    if (pos_ + 2 + bytes > body_.size()) return false;
    if (value) *value = body_.subspan(pos_ + 2, bytes);
    pos_ += 2 + bytes;
    if (bits) *bits = count;
    return true;
  }
  // A length byte and that many bytes (curve OIDs, KDF parameters); 0 and 255 are
  // reserved lengths.
  bool Counted(std::span<const uint8_t>* value = nullptr) {
    if (pos_ >= body_.size()) return false;
    const size_t n = body_[pos_];
    if (n == 0 || n == 0xFF || pos_ + 1 + n > body_.size()) return false;
    if (value) *value = body_.subspan(pos_ + 1, n);
    pos_ += 1 + n;
    return true;
  }
  bool Fixed(size_t n, std::span<const uint8_t>* value) {
    if (pos_ + n > body_.size()) return false;
    *value = body_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  size_t Position() const { return pos_; }

 private:
  std::span<const uint8_t> body_;
  size_t pos_ = 0;
};

// The public numbers of a known algorithm; false for an unknown one (known false) or a
// short body.
bool PublicFields(FieldReader& r, OpenPgpKey& key, bool& known) {
  known = true;
  KeyMaterial& m = key.Material;
  auto mpis = [&](uint8_t n) {
    for (uint8_t i = 0; i < n; ++i)
      if (!r.Mpi(&m.Mpi[i], i == 0 ? &key.Bits : nullptr)) return false;
    m.MpiCount = n;
    return true;
  };
  auto curve = [&] {
    key.Curve = CurveFromOid(m.Oid);
    const CurveInfo* c = CurveById(key.Curve);
    key.Bits = c ? c->Bits : 0;
  };
  auto native = [&](size_t n, uint16_t bits) {
    key.Bits = bits;
    return r.Fixed(n, &m.Native);
  };
  switch (key.Algorithm) {
    case algorithm::Rsa:
    case algorithm::RsaEncrypt:
    case algorithm::RsaSign:
      return mpis(2);
    case algorithm::ElgamalEncrypt:
    case algorithm::Elgamal:
      return mpis(3);
    case algorithm::Dsa:
      return mpis(4);
    case algorithm::Ecdsa:
    case algorithm::EdDsa:
      if (!r.Counted(&m.Oid) || !r.Mpi(&m.Mpi[0])) return false;
      m.MpiCount = 1;
      curve();
      return true;
    case algorithm::Ecdh:
      // The KDF parameters are stepped over without being kept, but they belong to the public
      // part: Position must include them or a version 4 fingerprint would come out wrong.
      if (!r.Counted(&m.Oid) || !r.Mpi(&m.Mpi[0]) || !r.Counted()) return false;
      m.MpiCount = 1;
      curve();
      return true;
    case algorithm::X25519:
      return native(32, 255);
    case algorithm::X448:
      return native(56, 448);
    case algorithm::Ed25519:
      return native(32, 255);
    case algorithm::Ed448:
      return native(57, 448);
    default:
      known = false;
      return false;
  }
}

uint32_t BE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

std::optional<OpenPgpKey> ParseV4(std::span<const uint8_t> body, bool secret, bool whole,
                                  OpenPgpKey key) {
  FieldReader r(body.subspan(6));
  bool known = false;
  size_t publicLength = 0;
  if (PublicFields(r, key, known)) {
    // In a secret key the secret numbers follow the public ones, so the hash must stop where the
    // reader stands. An RSA key with a 2048-bit n and a 17-bit e gives 6 + 258 + 5 = 269 bytes,
    // hashed after 0x99 0x01 0x0D.
    publicLength = 6 + r.Position();
    key.Known = true;
  } else if (!known && !secret && whole) {
    publicLength = body.size();  // an unknown algorithm's public key: all of it is public
    key.Bits = 0;
  } else {
    // Reached by a known algorithm whose numbers are cut short, and by an unknown one when the key
    // is secret or the body only a piece: the end of the public part cannot be told.
    return std::nullopt;
  }
  if (publicLength > 0xFFFF) return std::nullopt;  // its length must fit the hashed header
  const uint8_t head[3] = {0x99, static_cast<uint8_t>(publicLength >> 8),
                           static_cast<uint8_t>(publicLength)};
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, sizeof head, head);
  sha1_update(&ctx, publicLength, body.data());
  sha1_digest(&ctx, SHA1_DIGEST_SIZE, key.Fingerprint.Bytes.data());
  key.Fingerprint.Size = SHA1_DIGEST_SIZE;
  return key;
}

// Versions 5 and 6 count their public numbers, so the public part is known whatever the
// algorithm.
std::optional<OpenPgpKey> ParseV5V6(std::span<const uint8_t> body, OpenPgpKey key) {
  if (body.size() < 10) return std::nullopt;
  // Held in 64 bits so that adding 10 to the largest 32-bit count cannot wrap and slip past the
  // size check.
  const uint64_t count = BE32(&body[6]);
  if (10 + count > body.size()) return std::nullopt;
  const size_t publicLength = static_cast<size_t>(10 + count);
  // The reader sees just the counted bytes, so numbers that run past the count fail even when the
  // body goes on.
  FieldReader r(body.subspan(10, static_cast<size_t>(count)));
  bool known = false;
  key.Known = PublicFields(r, key, known);
  if (!key.Known) {
    key.Bits = 0;
    key.Curve = 0;
    key.Material = {};
    if (known) return std::nullopt;  // a known algorithm whose numbers do not fit
  }
  // Here the length takes four bytes, and the first byte differs by version: a version 6 X25519
  // key has 10 + 32 = 42 public bytes and the header 9B 00 00 00 2A.
  const uint8_t head[5] = {
      static_cast<uint8_t>(key.Version == 5 ? 0x9A : 0x9B),
      static_cast<uint8_t>(publicLength >> 24), static_cast<uint8_t>(publicLength >> 16),
      static_cast<uint8_t>(publicLength >> 8), static_cast<uint8_t>(publicLength)};
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, sizeof head, head);
  sha256_update(&ctx, publicLength, body.data());
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, key.Fingerprint.Bytes.data());
  key.Fingerprint.Size = SHA256_DIGEST_SIZE;
  return key;
}

}  // namespace

uint64_t OpenPgpKey::KeyId64() const {
  const uint8_t* p = Fingerprint.Bytes.data();
  // Of 20 bytes this skips 12. The fingerprint must have been computed before: a default key has
  // version 4 and size 0, and the pointer would leave the array.
  if (Version == 4) p += Fingerprint.Size - 8;
  uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id = id << 8 | p[i];
  return id;
}

std::optional<OpenPgpKey> ParseOpenPgpKey(std::span<const uint8_t> body, bool secret, bool whole) {
  if (body.size() < 6) return std::nullopt;
  OpenPgpKey key;
  key.Version = body[0];
  key.Created = BE32(&body[1]);
  key.Algorithm = body[5];
  if (key.Version == 4) return ParseV4(body, secret, whole, key);
  if (key.Version == 5 || key.Version == 6) return ParseV5V6(body, key);
  return std::nullopt;
}

std::string FormatKeyDigest(const KeyDigest& digest) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < digest.Size; ++i) {
    // i counts bytes, so each even one opens a group of four digits, and byte 10 opens the sixth
    // group. A 20-byte fingerprint thus takes 10 * 5 + 1 = 51 characters, the leading blank
    // included.
    if (i % 2 == 0) out += i == 10 && digest.Size == 20 ? "  " : " ";
    out += Hex[digest.Bytes[i] >> 4];
    out += Hex[digest.Bytes[i] & 15];
  }
  return out;
}

std::string AlgorithmName(uint8_t alg) {
  switch (alg) {
    case algorithm::Rsa:
    case algorithm::RsaEncrypt:
    case algorithm::RsaSign:
      return "RSA";
    case algorithm::Dsa:
      return "DSA";
    case algorithm::ElgamalEncrypt:
    case algorithm::Elgamal:
      return "Elgamal";
    case algorithm::Ecdh:
      return "ECDH";
    case algorithm::Ecdsa:
      return "ECDSA";
    case algorithm::EdDsa:
      return "EdDSA";
    case algorithm::X25519:
      return "X25519";
    case algorithm::X448:
      return "X448";
    case algorithm::Ed25519:
      return "Ed25519";
    case algorithm::Ed448:
      return "Ed448";
    default:
      return "algorithm " + std::to_string(alg);
  }
}

}  // namespace wx
