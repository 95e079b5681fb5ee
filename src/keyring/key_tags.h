// The tag set of the key browser. The flags belong to positions in the key list: the sort
// moves them with the keys, and whoever uses them clears them when done.
#pragma once

#include <array>
#include <cstdint>

namespace wx {

// The tags of the browser: one flag per key number 1 to 10000, kept as 1250 bytes; the
// flag of key n is bit (n - 1) mod 8 of byte (n - 1) div 8.
class KeyTags {
 public:
  static constexpr uint16_t MaxTag = 10000;

  bool IsTagged(uint16_t n) const;
  void SetTag(uint16_t n, bool on);  // outside 1..10000 nothing happens
  void SetAll();
  void ClearAll();
  const std::array<uint8_t, MaxTag / 8>& Bytes() const { return bytes_; }

 private:
  std::array<uint8_t, MaxTag / 8> bytes_{};
};

}  // namespace wx
