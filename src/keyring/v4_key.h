// OpenPGP version 4 key packets as GnuPG writes them: creation time, algorithm and the
// public key numbers, from which the SHA-1 fingerprint and the key ID come.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wx {

namespace algorithm {
constexpr uint8_t Rsa = 1, RsaEncrypt = 2, RsaSign = 3, ElgamalEncrypt = 16, Dsa = 17, Ecdh = 18,
                  Ecdsa = 19, Elgamal = 20, EdDsa = 22;
}

using Sha1Digest = std::array<uint8_t, 20>;

struct V4Key {
  uint32_t Created = 0;
  uint8_t Algorithm = 0;
  uint16_t Bits = 0;  // of the first key number (RSA n, DSA and Elgamal p); 0 when unknown
  Sha1Digest Fingerprint{};
  uint32_t KeyId() const;  // the low 32 bits of the 64-bit key ID
};

// Reads a version 4 key from the bytes of its packet body. The fingerprint is taken over
// the public part: the whole body of a public key of an algorithm not known here, else
// the version, time, algorithm and public numbers. Nothing when the body is not version
// 4, is too short for its public numbers, or is a secret key of an unknown algorithm.
// whole tells whether body is all of the packet's body: of a public key of an unknown
// algorithm only the whole body gives its fingerprint, not a piece cut by the end of the
// file.
std::optional<V4Key> ParseV4Key(std::span<const uint8_t> body, bool secret, bool whole);

// Ten groups of four upper-case hexadecimal digits after a blank, as gpg shows them
// (two blanks after the fifth group).
std::string FormatV4Fingerprint(const Sha1Digest& digest);

// The name the key details give an algorithm: "RSA", "DSA", "Elgamal", or its number.
std::string AlgorithmName(uint8_t algorithm);

}  // namespace wx
