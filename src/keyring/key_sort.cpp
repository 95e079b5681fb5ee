#include "keyring/key_sort.h"

namespace wx {

namespace {

uint8_t Upper(char c) {
  const auto u = static_cast<uint8_t>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<uint8_t>(u - 32) : u;
}

bool UserIdLess(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void Sort(KeyList& list, KeyTags& tags, int lo, int hi, SortColumn column) {
  int i = lo, j = hi;
  // The pivot is the entry, not its slot: the swaps move references, so it stays put
  // while the slot's content changes.
  const KeyEntry& pivot = list[static_cast<uint16_t>((lo + hi) / 2)];
  do {
    while (KeyLess(list[static_cast<uint16_t>(i)], pivot, column)) ++i;
    while (KeyLess(pivot, list[static_cast<uint16_t>(j)], column)) --j;
    if (i <= j) {
      const auto a = static_cast<uint16_t>(i), b = static_cast<uint16_t>(j);
      const bool ta = tags.IsTagged(a), tb = tags.IsTagged(b);
      if (ta != tb) {
        tags.SetTag(a, tb);
        tags.SetTag(b, ta);
      }
      list.Swap(a, b);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) Sort(list, tags, lo, j, column);
  if (i < hi) Sort(list, tags, i, hi, column);
}

}  // namespace

SortColumn NextSortColumn(SortColumn column) {
  switch (column) {
    case SortUserId:
      return SortSize;
    case SortSize:
      return SortKeyId;
    case SortKeyId:
      return SortDate;
    default:
      return SortUserId;
  }
}

bool KeyLess(const KeyEntry& a, const KeyEntry& b, SortColumn column) {
  switch (column) {
    case SortUserId:
      return UserIdLess(a.UserId, b.UserId);
    case SortKeyId:
      return a.KeyId < b.KeyId;
    case SortDate:
      return a.Created < b.Created;
    case SortSize:
      return a.Bits < b.Bits;
  }
  return false;
}

void SortKeys(KeyList& list, KeyTags& tags, uint16_t lo, uint16_t hi, SortColumn column) {
  if (lo < 1 || hi <= lo) return;
  Sort(list, tags, lo, hi, column);
}

}  // namespace wx
