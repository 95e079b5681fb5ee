/*
 * Keeps the entries in a vector of owning pointers, with key n at index n - 1, and tracks how many
 * slots are filled without a gap from the first. Put and Release keep that count right, and access
 * by number goes through IsOccupied.
 */
#include "keyring/key_list.h"

#include "support/run_time_error.h"

namespace wx {

bool KeyList::IsOccupied(KeyNumber n) const {
  return n >= 1 && n <= slots_.size() && slots_[n - 1] != nullptr;
}

KeyEntry& KeyList::operator[](KeyNumber n) {
  if (!IsOccupied(n))
    RaiseRunTimeError(error::RangeCheck, "Range check error: key " + std::to_string(n));
  return *slots_[n - 1];
}

const KeyEntry& KeyList::operator[](KeyNumber n) const {
  if (!IsOccupied(n))
    RaiseRunTimeError(error::RangeCheck, "Range check error: key " + std::to_string(n));
  return *slots_[n - 1];
}

KeyNumber KeyList::Count() const {
  return occupied_;
}

void KeyList::Put(KeyNumber n, std::unique_ptr<KeyEntry> entry) {
  // Slots can be added just at the end: with three slots, 4 is accepted and 5 is an error.
  if (n < 1 || n > slots_.size() + 1)
    RaiseRunTimeError(error::RangeCheck, "Range check error: key slot " + std::to_string(n));
  if (n == slots_.size() + 1)
    slots_.push_back(std::move(entry));
  else
    slots_[n - 1] = std::move(entry);  // an entry left over from an earlier filling goes
  while (occupied_ < slots_.size() && slots_[occupied_]) ++occupied_;
}

void KeyList::Release(KeyNumber n) {
  if (n < 1 || n > slots_.size()) return;
  slots_[n - 1].reset();
  // The count drops to the slot before the gap even if later ones are filled: releasing 3 of 5
  // gives 2, and a new Put into 3 brings it back to 5.
  if (n <= occupied_) occupied_ = n - 1;
  if (n == 1) notice_.clear();
  // Empty slots at the end go, so that a large keyring's memory is returned with its keys.
  while (!slots_.empty() && !slots_.back()) slots_.pop_back();
  if (slots_.empty()) std::vector<std::unique_ptr<KeyEntry>>().swap(slots_);
}

void KeyList::Swap(KeyNumber a, KeyNumber b) {
  // With both slots filled, the exchange cannot open a gap, so the count stays valid.
  if (!IsOccupied(a) || !IsOccupied(b))
    RaiseRunTimeError(error::RangeCheck, "Range check error: swapping keys");
  slots_[a - 1].swap(slots_[b - 1]);
}

}  // namespace wx
