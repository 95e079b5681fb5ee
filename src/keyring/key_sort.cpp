#include "keyring/key_sort.h"

#include <algorithm>
#include <vector>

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

// One key while it is sorted: its entry, its tag, and what it is compared by. For the
// user ID column, key holds its first eight bytes upper-cased (zero-padded): keys that
// differ there are in the same order as their user IDs, so most comparisons never touch
// the strings.
struct Item {
  uint64_t key;
  KeyEntry* entry;
  bool tagged;
};

uint64_t SortKey(const KeyEntry& e, SortColumn column) {
  switch (column) {
    case SortUserId: {
      uint64_t k = 0;
      for (size_t i = 0; i < 8; ++i) k = k << 8 | (i < e.UserId.size() ? Upper(e.UserId[i]) : 0);
      return k;
    }
    case SortKeyId:
      return e.KeyId;
    case SortDate:
      return e.Created;
    case SortSize:
      return e.Bits;
  }
  return 0;
}

template <bool ByUserId>
bool Less(const Item& a, const Item& b) {
  if (a.key != b.key || !ByUserId) return a.key < b.key;
  return UserIdLess(a.entry->UserId, b.entry->UserId);
}

// The quicksort of the list as it always was (middle pivot, both scans, swap and step);
// the smaller part is sorted first by recursion and the larger one by the loop, so the
// depth stays small on any order without changing where equal keys end up.
template <bool ByUserId>
void Sort(Item* items, long lo, long hi) {
  while (lo < hi) {
    long i = lo, j = hi;
    const Item pivot = items[(lo + hi) / 2];
    do {
      while (Less<ByUserId>(items[i], pivot)) ++i;
      while (Less<ByUserId>(pivot, items[j])) --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) Sort<ByUserId>(items, lo, j);
      lo = i;
    } else {
      if (i < hi) Sort<ByUserId>(items, i, hi);
      hi = j;
    }
  }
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

KeyNumber FindUserId(const KeyList& list, KeyNumber from, KeyNumber count, const std::string& text) {
  for (KeyNumber j = std::max<KeyNumber>(from, 1); j <= count && list.IsOccupied(j); ++j) {
    const std::string& uid = list[j].UserId;
    if (uid.size() < text.size()) continue;
    size_t i = 0;
    while (i < text.size() && Upper(uid[i]) == static_cast<uint8_t>(text[i])) ++i;
    if (i == text.size()) return j;
  }
  return 0;
}

void SortKeys(KeyList& list, KeyTags& tags, KeyNumber lo, KeyNumber hi, SortColumn column) {
  if (lo < 1 || hi <= lo) return;
  for (KeyNumber k = lo; k <= hi; ++k) (void)list[k];  // an empty slot is a range check error
  std::unique_ptr<KeyEntry>* slots = list.Slots() + (lo - 1);
  const size_t n = hi - lo + 1;
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    KeyEntry* e = slots[i].release();
    items[i] = {SortKey(*e, column), e, tags.IsTagged(static_cast<KeyNumber>(lo + i))};
  }
  if (column == SortUserId)
    Sort<true>(items.data(), 0, static_cast<long>(n) - 1);
  else
    Sort<false>(items.data(), 0, static_cast<long>(n) - 1);
  for (size_t i = 0; i < n; ++i) {
    slots[i].reset(items[i].entry);
    const auto k = static_cast<KeyNumber>(lo + i);
    if (tags.IsTagged(k) != items[i].tagged) tags.SetTag(k, items[i].tagged);
  }
}

}  // namespace wx
