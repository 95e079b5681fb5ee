// MD5 (RFC 1321), the digest of PGP 2.x key fingerprints: nettle's, behind the small
// interface the fingerprint code uses.
#pragma once

#include <nettle/md5.h>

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
  md5_ctx ctx_;
};

Md5Digest Md5Of(const void* data, size_t length);

}  // namespace wx
