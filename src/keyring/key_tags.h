// The tag set of the key browser. The flags belong to positions in the key list: the sort
// moves them with the keys, and whoever uses them clears them when done.
#pragma once

#include <cstdint>
#include <vector>

#include "keyring/key_list.h"

namespace wx {

// One flag per key number from 1, as many as are set or asked for; the flag of key n is
// bit (n - 1) mod 8 of byte (n - 1) div 8. SetAll tags every number: a number beyond the
// bytes kept reads as tagged while the set is "all".
class KeyTags {
 public:
  bool IsTagged(KeyNumber n) const {
    if (n < 1) return false;
    const size_t byte = (n - 1) / 8;
    if (byte >= bytes_.size()) return all_;
    return (bytes_[byte] >> ((n - 1) % 8)) & 1;
  }
  void SetTag(KeyNumber n, bool on);  // number 0 is never tagged
  void SetAll();
  void ClearAll();
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  bool all_ = false;  // what the numbers beyond bytes_ read as
};

}  // namespace wx
