/*
 * Keeps tag flags in bytes that grow only when a flag differs from the all_ default.
 */
#include "keyring/key_tags.h"

namespace wx {

void KeyTags::SetTag(KeyNumber n, bool on) {
  if (n < 1) return;
  const size_t byte = (n - 1) / 8;
  if (byte >= bytes_.size()) {
    if (on == all_) return;
    // Skipped numbers keep the default: tagging 10 in a cleared set gives bytes 0x00, 0x02.
    bytes_.resize(byte + 1, all_ ? 0xFF : 0);
  }
  const auto bit = static_cast<uint8_t>(1u << ((n - 1) % 8));
  if (on)
    bytes_[byte] |= bit;
  else
    bytes_[byte] &= static_cast<uint8_t>(~bit);
}

void KeyTags::SetAll() {
  bytes_.clear();
  all_ = true;
}

void KeyTags::ClearAll() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  all_ = false;
}

}  // namespace wx
