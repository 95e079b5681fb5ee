#include "keyring/key_sort.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "openpgp/user_id_text.h"

namespace wx {

namespace {

uint8_t Upper(char c) {
  const auto u = static_cast<uint8_t>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<uint8_t>(u - 32) : u;
}

// A letter's capital, for the letters that have one in the scripts user IDs are written in
// here; any other character as it is.
char32_t UpperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 à..þ, not ÷
  if (c >= 0x430 && c <= 0x44F) return c - 32;             // Cyrillic а..я
  if (c >= 0x450 && c <= 0x45F) return c - 80;             // Cyrillic ѐ..џ
  return c;
}

bool UserIdLess(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// One key while it is sorted: its entry, its tag, and the number it is compared by (for
// the user ID column the rank of its upper-cased user ID among all of them), so that the
// sort loop compares numbers only.
struct Item {
  uint64_t Key;
  KeyEntry* Entry;
  bool Tagged;
};

uint64_t SortKey(const KeyEntry& e, SortColumn column) {
  switch (column) {
    case SortKeyId:
      return e.KeyId;
    case SortDate:
      return e.Created;
    case SortSize:
      return e.Bits;
    case SortUserId:
      break;
  }
  return 0;
}

// The first eight bytes of an upper-cased user ID, big-endian, zeros after its end: two
// that differ here are ordered as their whole texts are (a shorter text's zeros sort
// below any byte the longer one has there, or are equal to a zero byte of it).
uint64_t Prefix(std::string_view text) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i)
    p = p << 8 | (i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  return p;
}

// Ranks every item's user ID: equal user IDs (a-z upper-cased) share one, and the ranks
// are in the order UserIdLess gives (unsigned bytes, a proper prefix first). When no two
// are equal, the ranks are the order itself and the items are put there at once (any
// sort leaves distinct keys in the one order); true then. With equal ones the quicksort
// has to arrange them as it always did.
bool RankUserIds(std::vector<Item>& items) {
  size_t total = 0;
  for (const Item& it : items) total += it.Entry->UserId.size();
  std::string arena(total, '\0');
  std::vector<size_t> start(items.size() + 1);
  char* out = arena.data();
  for (size_t i = 0; i < items.size(); ++i) {
    start[i] = static_cast<size_t>(out - arena.data());
    for (char c : items[i].Entry->UserId) *out++ = static_cast<char>(Upper(c));
  }
  start[items.size()] = total;
  auto view = [&](size_t i) {
    return std::string_view(arena.data() + start[i], start[i + 1] - start[i]);
  };
  struct Named {
    uint64_t Prefix;
    uint32_t Index;
  };
  std::vector<Named> order(items.size());
  for (size_t i = 0; i < items.size(); ++i) order[i] = {Prefix(view(i)), static_cast<uint32_t>(i)};
  // char_traits<char> compares as unsigned bytes, and a proper prefix first.
  std::sort(order.begin(), order.end(), [&](const Named& x, const Named& y) {
    if (x.Prefix != y.Prefix) return x.Prefix < y.Prefix;
    return view(x.Index) < view(y.Index);
  });
  bool ties = false;
  uint32_t rank = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0) {
      const bool same = order[k].Prefix == order[k - 1].Prefix &&
                        view(order[k].Index) == view(order[k - 1].Index);
      ties |= same;
      rank += same ? 0 : 1;
    }
    items[order[k].Index].Key = rank;
  }
  if (ties) return false;
  std::vector<Item> placed(items.size());
  for (size_t k = 0; k < order.size(); ++k) placed[k] = items[order[k].Index];
  items.swap(placed);
  return true;
}

// The quicksort of the list as it always was (middle pivot, both scans, swap and step);
// the smaller part is sorted first by recursion and the larger one by the loop, so the
// depth stays small on any order without changing where equal keys end up.
void Sort(Item* items, long lo, long hi) {
  while (lo < hi) {
    long i = lo, j = hi;
    const Item pivot = items[(lo + hi) / 2];
    do {
      while (items[i].Key < pivot.Key) ++i;
      while (pivot.Key < items[j].Key) --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) Sort(items, lo, j);
      lo = i;
    } else {
      if (i < hi) Sort(items, i, hi);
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

KeyNumber FindUserId(const KeyList& list, KeyNumber from, KeyNumber count, std::u32string_view text) {
  for (KeyNumber j = std::max<KeyNumber>(from, 1); j <= count && list.IsOccupied(j); ++j) {
    const KeyEntry& e = list[j];
    const std::u32string uid = DecodeUserId(e.RawUserId.empty() ? e.UserId : e.RawUserId, e.Version);
    if (uid.size() < text.size()) continue;
    size_t i = 0;
    while (i < text.size() && UpperChar(uid[i]) == UpperChar(text[i])) ++i;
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
  if (column != SortUserId || !RankUserIds(items)) Sort(items.data(), 0, static_cast<long>(n) - 1);
  for (size_t i = 0; i < n; ++i) {
    slots[i].reset(items[i].Entry);
    const auto k = static_cast<KeyNumber>(lo + i);
    if (tags.IsTagged(k) != items[i].Tagged) tags.SetTag(k, items[i].Tagged);
  }
}

}  // namespace wx
