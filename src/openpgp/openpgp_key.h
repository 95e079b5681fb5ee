// OpenPGP key packets of versions 4 (GnuPG 1.4 and 2.x, RFC 4880), 5 (GnuPG 2.4) and 6
// (RFC 9580): creation time, algorithm and the public key numbers, from which the
// fingerprint and the key ID come.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wx {

namespace algorithm {
constexpr uint8_t Rsa = 1, RsaEncrypt = 2, RsaSign = 3, ElgamalEncrypt = 16, Dsa = 17, Ecdh = 18,
                  Ecdsa = 19, Elgamal = 20, EdDsa = 22, X25519 = 25, X448 = 26, Ed25519 = 27,
                  Ed448 = 28;
}

// A version 4 fingerprint is 20 bytes of SHA-1; of versions 5 and 6, 32 of SHA-256.
struct KeyDigest {
  std::array<uint8_t, 32> Bytes{};
  uint8_t Size = 0;
  std::span<const uint8_t> View() const { return {Bytes.data(), Size}; }
  bool operator==(const KeyDigest& o) const {
    return View().size() == o.View().size() &&
           std::equal(View().begin(), View().end(), o.View().begin());
  }
};

// The public numbers of a key as they stand in its body: MPI values without their bit
// counts, the curve OID, the KDF parameters of ECDH, the fixed-size value of algorithms
// 25 to 28.
struct KeyMaterial {
  std::span<const uint8_t> Oid;
  std::array<std::span<const uint8_t>, 4> Mpi{};
  uint8_t MpiCount = 0;
  std::span<const uint8_t> Native;
};

struct OpenPgpKey {
  uint8_t Version = 4;
  uint32_t Created = 0;
  uint8_t Algorithm = 0;
  uint16_t Bits = 0;   // RSA n, DSA and Elgamal p; of a curve its size; 0 when unknown
  uint8_t Curve = 0;   // of an elliptic-curve key (curves.h); 0 when unknown
  bool Known = false;  // the algorithm's numbers were read (Material is filled)
  KeyMaterial Material;
  KeyDigest Fingerprint;
  uint64_t KeyId64() const;  // version 4: the last 8 fingerprint bytes; 5 and 6: the first 8
  uint32_t KeyId() const { return static_cast<uint32_t>(KeyId64()); }
};

// Reads a key of version 4, 5 or 6 from the bytes of its packet body. The fingerprint is
// taken over the public part: of a version 4 key the version, time, algorithm and public
// numbers (the whole body of a public key of an algorithm not known here); of versions 5
// and 6 what the body's own count of its public part gives. Nothing for another version,
// a body too short for its public numbers, or a version 4 secret key of an unknown
// algorithm. whole tells whether body is all of the packet's body: of a version 4 public
// key of an unknown algorithm only the whole body gives its fingerprint, not a piece cut
// by the end of the file.
std::optional<OpenPgpKey> ParseOpenPgpKey(std::span<const uint8_t> body, bool secret, bool whole);

// Groups of four upper-case hexadecimal digits, each after a blank, as gpg shows them:
// ten for a version 4 key (two blanks after the fifth group), sixteen for versions 5
// and 6.
std::string FormatKeyDigest(const KeyDigest& digest);

// The name the key details give an algorithm: "RSA", "DSA", "Elgamal", "ECDSA", "EdDSA",
// "ECDH", "X25519", ..., or its number.
std::string AlgorithmName(uint8_t algorithm);

}  // namespace wx
