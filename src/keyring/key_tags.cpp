#include "keyring/key_tags.h"

namespace wx {

bool KeyTags::IsTagged(uint16_t n) const {
  if (n < 1 || n > MaxTag) return false;
  return (bytes_[(n - 1) / 8] >> ((n - 1) % 8)) & 1;
}

void KeyTags::SetTag(uint16_t n, bool on) {
  if (n < 1 || n > MaxTag) return;
  uint8_t bit = static_cast<uint8_t>(1u << ((n - 1) % 8));
  if (on)
    bytes_[(n - 1) / 8] |= bit;
  else
    bytes_[(n - 1) / 8] &= static_cast<uint8_t>(~bit);
}

void KeyTags::SetAll() {
  bytes_.fill(0xFF);
}
void KeyTags::ClearAll() {
  bytes_.fill(0);
}

}  // namespace wx
