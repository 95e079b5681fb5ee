#include "keyring/key_sort.h"

#include <algorithm>
#include <cstring>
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

// The numbers (from 0) of the entries of slots in the order the entries lie in memory.
// After a sort the list's order is not the heap's, and reading 100,000 entries in list
// order waits on memory for nearly every one (most of a sort's time); in the heap's order
// (near the order they were read in) the memory is read ahead. A radix sort of the
// addresses, which reads no entry.
std::vector<uint32_t> MemoryOrder(const std::unique_ptr<KeyEntry>* slots, size_t n) {
  std::vector<uint32_t> order(n), other(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  if (n < 2) return order;
  auto address = [&](uint32_t i) { return reinterpret_cast<uintptr_t>(slots[i].get()); };
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (uint32_t i = 0; i < n; ++i) {
    low = std::min(low, address(i));
    high = std::max(high, address(i));
  }
  // Entries lie far more than sixteen bytes apart: the lowest bits never tell two apart.
  constexpr int Shift = 4, Bits = 11;
  constexpr uintptr_t Digits = uintptr_t{1} << Bits;
  std::vector<uint32_t> counts(Digits + 1);
  constexpr int Width = static_cast<int>(8 * sizeof(uintptr_t));
  for (int shift = Shift; shift < Width && ((high - low) >> shift) != 0; shift += Bits) {
    auto digit = [&](uint32_t i) { return ((address(i) - low) >> shift) & (Digits - 1); };
    std::fill(counts.begin(), counts.end(), 0);
    for (uint32_t i : order) ++counts[digit(i) + 1];
    for (size_t d = 1; d <= Digits; ++d) counts[d] += counts[d - 1];
    for (uint32_t i : order) other[counts[digit(i)]++] = i;
    order.swap(other);
  }
  return order;
}

// Eight bytes with a-z upper-cased, all at once; every other byte as it is.
uint64_t UpperWord(uint64_t w) {
  constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  const uint64_t seven = w & ~Highs;
  const uint64_t fromA = seven + (0x80 - 'a') * Ones;     // high bit: at least 'a'
  const uint64_t pastZ = seven + (0x80 - 'z' - 1) * Ones;  // high bit: past 'z'
  const uint64_t lower = fromA & ~pastZ & ~w & Highs;
  return w - (lower >> 2);
}

uint64_t BigEndianUpper(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return __builtin_bswap64(UpperWord(w));
}

// The user IDs of a list for the sort by user ID: of each its first 32 bytes upper-cased,
// as four big-endian numbers (zeros after its end), kept with its number and length.
// Nearly all pairs are told apart by the numbers; only user IDs alike that far are read
// again from their entries, each once. The entries are read once, in the order they lie in memory,
// and no more memory is taken than the numbers (fresh memory is slow to come by).
class UserIdRanks {
 public:
  UserIdRanks(const std::unique_ptr<KeyEntry>* slots, size_t n)
      : slots_(slots), names_(n), memory_(MemoryOrder(slots, n)) {
    for (uint32_t i : memory_) {
      const std::string& uid = slots[i]->UserId;
      char head[HeadBytes] = {};
      std::memcpy(head, uid.data(), std::min(uid.size(), HeadBytes));
      Name& name = names_[i];
      for (size_t w = 0; w < HeadWords; ++w) name.Head[w] = BigEndianUpper(head + 8 * w);
      name.Index = i;
      name.Size = static_cast<uint32_t>(uid.size());
    }
  }

  // Sorts the user IDs; false when two of them are equal.
  bool Sort() {
    SortFrom(names_.data(), names_.size(), 0);
    SortAlike();
    for (size_t k = 1; k < names_.size(); ++k)
      if (Equal(names_[k], names_[k - 1])) return false;
    return true;
  }

  // After Sort: the number of the k-th user ID, from 0.
  uint32_t IndexAt(size_t k) const { return names_[k].Index; }
  // After Sort: the rank of each user ID (equal ones share one), by its number.
  std::vector<uint32_t> Ranks() const {
    std::vector<uint32_t> rank(names_.size());
    uint32_t r = 0;
    for (size_t k = 0; k < names_.size(); ++k) {
      if (k > 0 && !Equal(names_[k], names_[k - 1])) ++r;
      rank[names_[k].Index] = r;
    }
    return rank;
  }

 private:
  static constexpr size_t HeadWords = 4, HeadBytes = 8 * HeadWords;
  struct Name {
    uint64_t Head[HeadWords];
    uint32_t Index, Size;
  };
  static bool HeadLess(const Name& x, const Name& y) {
    for (size_t w = 0; w < HeadWords; ++w)
      if (x.Head[w] != y.Head[w]) return x.Head[w] < y.Head[w];
    return false;
  }
  // Sorts each run of names alike in their heads by the rest of their user IDs: those read
  // from their entries (upper-cased, kept for Equal) in the order the entries lie in
  // memory, once each, then compared where they are kept.
  void SortAlike() {
    if (alike_.empty()) return;
    std::vector<bool> wanted(names_.size());
    for (const auto& [from, n] : alike_)
      for (size_t i = from; i < from + n; ++i) wanted[names_[i].Index] = true;
    tailAt_.resize(names_.size());
    for (uint32_t i : memory_) {
      if (!wanted[i]) continue;
      const std::string& uid = slots_[i]->UserId;
      tailAt_[i] = tails_.size();
      for (size_t k = HeadBytes; k < uid.size(); ++k) tails_.push_back(static_cast<char>(Upper(uid[k])));
    }
    for (const auto& [from, n] : alike_)
      std::sort(names_.begin() + static_cast<long>(from), names_.begin() + static_cast<long>(from + n),
                [this](const Name& x, const Name& y) {
                  const int c = Tail(x).compare(Tail(y));
                  return c != 0 ? c < 0 : x.Size < y.Size;
                });
  }
  // After SortAlike: the rest of a user ID alike in its head with another.
  std::string_view Tail(const Name& x) const {
    if (x.Size <= HeadBytes) return {};
    return {tails_.data() + tailAt_[x.Index], x.Size - HeadBytes};
  }
  static bool SameHead(const Name& x, const Name& y) {
    for (size_t w = 0; w < HeadWords; ++w)
      if (x.Head[w] != y.Head[w]) return false;
    return true;
  }
  bool Equal(const Name& x, const Name& y) const {
    return x.Size == y.Size && SameHead(x, y) && Tail(x) == Tail(y);
  }
  static uint8_t ByteAt(const Name& x, size_t at) {
    return static_cast<uint8_t>(x.Head[at / 8] >> (56 - 8 * (at % 8)));
  }
  // Sorts n names whose first `at` bytes are the same: into 256 piles by the byte at `at`
  // (moved in place, no memory taken), each pile in turn by the next byte, and a pile of
  // a few, or of names alike in the whole head, by comparison of heads, then of the rest
  // where heads are alike. Far fewer steps than a comparison sort of them all, as most
  // user IDs part within their first few bytes.
  void SortFrom(Name* names, size_t n, size_t at) {
    constexpr size_t Few = 128;
    for (;; ++at) {
      if (n < Few || at == HeadBytes) {
        std::sort(names, names + n, [](const Name& x, const Name& y) { return HeadLess(x, y); });
        for (size_t i = 0, j; i < n; i = j) {
          for (j = i + 1; j < n && SameHead(names[i], names[j]);) ++j;
          if (j - i > 1) alike_.emplace_back(static_cast<size_t>(names + i - names_.data()), j - i);
        }
        return;
      }
      size_t count[256] = {};
      for (size_t i = 0; i < n; ++i) ++count[ByteAt(names[i], at)];
      if (count[ByteAt(names[0], at)] == n) continue;  // all alike here: the next byte
      size_t next[256], end[256];
      for (size_t b = 0, from = 0; b < 256; ++b) {
        next[b] = from;
        from += count[b];
        end[b] = from;
      }
      for (size_t b = 0; b < 256; ++b)
        while (next[b] < end[b]) {
          const uint8_t c = ByteAt(names[next[b]], at);
          if (c == b)
            ++next[b];
          else
            std::swap(names[next[b]], names[next[c]++]);
        }
      for (size_t b = 0, from = 0; b < 256; from += count[b++])
        if (count[b] > 1) SortFrom(names + from, count[b], at + 1);
      return;
    }
  }

  const std::unique_ptr<KeyEntry>* slots_;
  std::vector<Name> names_;
  std::vector<uint32_t> memory_;  // the numbers in the order the entries lie in memory
  std::vector<std::pair<size_t, size_t>> alike_;  // runs of names alike in their heads
  std::vector<size_t> tailAt_;  // by number: where its tail is kept, of those SortAlike read
  std::string tails_;
};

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
    const std::string& raw = e.RawUserId.empty() ? e.UserId : e.RawUserId;
    // A user ID that begins with as many printable ASCII characters is those characters
    // read either way (UTF-8 or code page 437): compared where it lies, nothing decoded.
    if (raw.size() >= text.size()) {
      size_t i = 0;
      while (i < text.size() && raw[i] >= 0x20 && raw[i] < 0x7F) ++i;
      if (i == text.size()) {
        i = 0;
        while (i < text.size() && UpperChar(static_cast<uint8_t>(raw[i])) == UpperChar(text[i])) ++i;
        if (i == text.size()) return j;
        continue;
      }
    }
    const std::u32string uid = DecodeUserId(raw, e.Version);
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
  std::vector<uint32_t> ranks;
  if (column == SortUserId) {
    UserIdRanks byUserId(slots, n);
    if (byUserId.Sort()) {
      // No two are equal: every sort leaves them in this one order, so they go there at once.
      const KeyTags before = tags;
      std::vector<KeyEntry*> entries(n);
      for (size_t i = 0; i < n; ++i) entries[i] = slots[i].release();
      for (size_t k = 0; k < n; ++k) {
        const uint32_t i = byUserId.IndexAt(k);
        slots[k].reset(entries[i]);
        const auto from = static_cast<KeyNumber>(lo + i), to = static_cast<KeyNumber>(lo + k);
        if (tags.IsTagged(to) != before.IsTagged(from)) tags.SetTag(to, before.IsTagged(from));
      }
      return;
    }
    // With equal ones the quicksort has to arrange them as it always did, by rank.
    ranks = byUserId.Ranks();
  }
  std::vector<Item> items(n);
  if (column != SortUserId)
    for (uint32_t i : MemoryOrder(slots, n)) items[i].Key = SortKey(*slots[i], column);
  for (size_t i = 0; i < n; ++i)
    items[i] = {column == SortUserId ? ranks[i] : items[i].Key, slots[i].release(),
                tags.IsTagged(static_cast<KeyNumber>(lo + i))};
  Sort(items.data(), 0, static_cast<long>(n) - 1);
  for (size_t i = 0; i < n; ++i) {
    slots[i].reset(items[i].Entry);
    const auto k = static_cast<KeyNumber>(lo + i);
    if (tags.IsTagged(k) != items[i].Tagged) tags.SetTag(k, items[i].Tagged);
  }
}

}  // namespace wx
