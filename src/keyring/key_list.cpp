#include "keyring/key_list.h"

#include "support/run_time_error.h"

namespace wx {

bool KeyList::IsOccupied(uint16_t n) const {
  return n >= 1 && n <= Capacity && slots_[n - 1] != nullptr;
}

KeyEntry& KeyList::operator[](uint16_t n) {
  if (!IsOccupied(n))
    RaiseRunTimeError(error::RangeCheck, "Range check error: key " + std::to_string(n));
  return *slots_[n - 1];
}

const KeyEntry& KeyList::operator[](uint16_t n) const {
  if (!IsOccupied(n))
    RaiseRunTimeError(error::RangeCheck, "Range check error: key " + std::to_string(n));
  return *slots_[n - 1];
}

uint16_t KeyList::Count() const {
  uint16_t n = 0;
  while (n < Capacity && slots_[n]) ++n;
  return n;
}

void KeyList::Put(uint16_t n, std::unique_ptr<KeyEntry> entry) {
  if (n < 1 || n > Capacity)
    RaiseRunTimeError(error::RangeCheck, "Range check error: key slot " + std::to_string(n));
  slots_[n - 1] = std::move(entry);  // an entry left over from an earlier filling goes
}

void KeyList::Release(uint16_t n) {
  if (n < 1 || n > Capacity) return;
  slots_[n - 1].reset();
  if (n == 1) full_ = false;
}

void KeyList::Swap(uint16_t a, uint16_t b) {
  if (!IsOccupied(a) || !IsOccupied(b))
    RaiseRunTimeError(error::RangeCheck, "Range check error: swapping keys");
  slots_[a - 1].swap(slots_[b - 1]);
}

}  // namespace wx
