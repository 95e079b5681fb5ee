/*
 * Passes MD5 work straight to nettle: the constructor starts the context, Update feeds it, and
 * Final writes out all 16 bytes.
 */
#include "openpgp/md5.h"

namespace wx {

Md5::Md5() {
  md5_init(&ctx_);
}

void Md5::Update(const void* data, size_t length) {
  md5_update(&ctx_, length, static_cast<const uint8_t*>(data));
}

Md5Digest Md5::Final() {
  Md5Digest digest{};
  md5_digest(&ctx_, digest.size(), digest.data());
  return digest;
}

Md5Digest Md5Of(const void* data, size_t length) {
  Md5 md5;
  md5.Update(data, length);
  return md5.Final();
}

}  // namespace wx
