// MD5 (RFC 1321), the digest of PGP 2.x key fingerprints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wx {

using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t length);
  // The digest in the standard byte order; the object must not be updated afterwards.
  Md5Digest Final();

 private:
  void Transform(const uint8_t* block);

  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes hashed so far
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

Md5Digest Md5Of(const void* data, size_t length);

}  // namespace wx
