/*
 * Reads version 4 key packets into a V4Key and formats the fingerprint and algorithm for display.
 * ParseV4Key lets PublicFields step a FieldReader over the public numbers, keeping none of them
 * but a bit count; the reader's final position is the length that goes into the SHA-1 fingerprint.
 * KeyId takes its value from that fingerprint, so it needs a parsed key.
 */
#include "keyring/v4_key.h"

#include <nettle/sha1.h>

namespace wx {

namespace {

// Walks the public fields of a key body, never past its end.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> body) : body_(body) {}
  bool Mpi(uint16_t* bits = nullptr) {
    if (pos_ + 2 > body_.size()) return false;
    const uint16_t count = static_cast<uint16_t>(body_[pos_] << 8 | body_[pos_ + 1]);
    const size_t bytes = (size_t{count} + 7) / 8;
    if (pos_ + 2 + bytes > body_.size()) return false;
    pos_ += 2 + bytes;
    if (bits) *bits = count;
    return true;
  }
  // A length byte and that many bytes (curve OIDs, KDF parameters); 0 and 255 are
  // reserved lengths.
  bool Counted() {
    if (pos_ >= body_.size()) return false;
    const size_t n = body_[pos_];
    if (n == 0 || n == 0xFF || pos_ + 1 + n > body_.size()) return false;
    pos_ += 1 + n;
    return true;
  }
  // Makes no bounds check of its own; ParseV4Key has made sure of six bytes before it skips them.
  void Skip(size_t n) { pos_ += n; }
  size_t Position() const { return pos_; }

 private:
  std::span<const uint8_t> body_;
  size_t pos_ = 0;
};

// The public numbers of a known algorithm; false for an unknown one or a short body.
bool PublicFields(FieldReader& r, uint8_t alg, uint16_t& bits, bool& known) {
  known = true;
  int mpis = 0;
  switch (alg) {
    case algorithm::Rsa:
    case algorithm::RsaEncrypt:
    case algorithm::RsaSign:
      mpis = 2;
      break;
    case algorithm::ElgamalEncrypt:
    case algorithm::Elgamal:
      mpis = 3;
      break;
    case algorithm::Dsa:
      mpis = 4;
      break;
    case algorithm::Ecdsa:
    case algorithm::EdDsa:
      // bits receives the bit count of the number that follows the curve OID.
      return r.Counted() && r.Mpi(&bits);
    case algorithm::Ecdh:
      // The closing counted field adds nothing to the key's details, but Position must include it
      // or the fingerprint would be taken over too few bytes.
      return r.Counted() && r.Mpi(&bits) && r.Counted();
    default:
      known = false;
      return false;
  }
  // The first number is read apart from the rest because it alone reports its bit count.
  if (!r.Mpi(&bits)) return false;
  for (int i = 1; i < mpis; ++i)
    if (!r.Mpi()) return false;
  return true;
}

}  // namespace

// The last four of the 20 fingerprint bytes, most significant first.
uint32_t V4Key::KeyId() const {
  return uint32_t{Fingerprint[16]} << 24 | uint32_t{Fingerprint[17]} << 16 |
         uint32_t{Fingerprint[18]} << 8 | Fingerprint[19];
}

std::optional<V4Key> ParseV4Key(std::span<const uint8_t> body, bool secret, bool whole) {
  // Six bytes cover the version, the four-byte time and the algorithm, all read below without
  // further checks.
  if (body.size() < 6 || body[0] != 4) return std::nullopt;
  V4Key key;
  key.Created =
      uint32_t{body[1]} << 24 | uint32_t{body[2]} << 16 | uint32_t{body[3]} << 8 | body[4];
  key.Algorithm = body[5];
  FieldReader r(body);
  // The reader holds the whole body, so Position already counts these six bytes and needs no
  // correction later.
  r.Skip(6);
  bool known = false;
  size_t publicLength = 0;
  if (PublicFields(r, key.Algorithm, key.Bits, known)) {
    publicLength = r.Position();
  } else if (!known && !secret && whole) {
    publicLength = body.size();  // an unknown algorithm's public key: all of it is public
    key.Bits = 0;
  } else {
    return std::nullopt;
  }
  if (publicLength > 0xFFFF) return std::nullopt;  // its length must fit the hashed header
  // An RSA key of 1024 bits with exponent 65537 has 6 + 130 + 5 = 141 public bytes, so the header
  // is 99 00 8D.
  const uint8_t head[3] = {0x99, static_cast<uint8_t>(publicLength >> 8),
                           static_cast<uint8_t>(publicLength)};
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, sizeof head, head);
  // Hashing stops at publicLength, which leaves out the secret numbers of a secret key.
  sha1_update(&ctx, publicLength, body.data());
  sha1_digest(&ctx, SHA1_DIGEST_SIZE, key.Fingerprint.data());
  return key;
}

std::string FormatV4Fingerprint(const Sha1Digest& digest) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < digest.size(); ++i) {
    if (i % 2 == 0) out += i == 10 ? "  " : " ";
    out += Hex[digest[i] >> 4];
    out += Hex[digest[i] & 15];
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
    // The elliptic-curve algorithms end up here too, although PublicFields can read them: EdDsa
    // gives "algorithm 22".
    default:
      return "algorithm " + std::to_string(alg);
  }
}

}  // namespace wx
