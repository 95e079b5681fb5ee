#include "keyring/key_sort.h"

#include "keyring/keyring_reader.h"
#include "openpgp/user_id_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace wx {
namespace {

TEST(KeyLess, ByColumn) {
  auto entry = [](std::string uid, uint32_t id = 0, uint32_t created = 0, uint16_t bits = 0) {
    KeyEntry e;
    e.UserId = std::move(uid);
    e.KeyId = id;
    e.Created = created;
    e.Bits = bits;
    return e;
  };
  struct Case {
    KeyEntry a, b;
    SortColumn column;
    bool less;
  } cases[] = {
      {entry("abc"), entry("ABD"), SortUserId, true},
      {entry("ABC"), entry("abc"), SortUserId, false},  // equal once upper-cased
      {entry("abc"), entry("ABC"), SortUserId, false},
      {entry("AB"), entry("ab c"), SortUserId, true},  // a proper prefix first
      {entry("Z"), entry("\x81"), SortUserId, true},   // bytes unsigned; ü stays as it is
      {entry("\x81"), entry("\x9A"), SortUserId, true},
      {entry("_"), entry("a"), SortUserId, false},  // "A" (0x41) before "_" (0x5F)
      {entry("", 0x7FFFFFFF), entry("", 0x80000000), SortKeyId, true},
      {entry("", 0, 0x7FFFFFFF), entry("", 0, 0x80000000), SortDate, true},  // after 2038
      {entry("", 0, 0, 512), entry("", 0, 0, 1024), SortSize, true},
      {entry("", 0, 0, 1024), entry("", 0, 0, 1024), SortSize, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyLess(c.a, c.b, c.column), c.less) << c.a.UserId << " " << c.column;
}

TEST(SortColumns, AltSOrder) {
  EXPECT_EQ(NextSortColumn(SortUserId), SortSize);
  EXPECT_EQ(NextSortColumn(SortSize), SortKeyId);
  EXPECT_EQ(NextSortColumn(SortKeyId), SortDate);
  EXPECT_EQ(NextSortColumn(SortDate), SortUserId);
}

// Random lists with many equal keys: every column sorts ascending, the entries are only
// moved, and each tag stays with its entry.
TEST(SortKeys, AscendingWithTagsMovingAlong) {
  // A fixed seed repeats the same lists, so a failure can be reproduced.
  std::mt19937 gen(7);
  for (int round = 0; round < 40; ++round) {
    KeyList list;
    KeyTags tags;
    const uint16_t n = static_cast<uint16_t>(1 + gen() % 300);
    // Entries are known by address: the list takes over the unique_ptr, so the address noted
    // before the move is still that of the entry after the sort.
    std::map<const KeyEntry*, bool> tagOf;
    for (uint16_t i = 1; i <= n; ++i) {
      auto e = std::make_unique<KeyEntry>();
      e->UserId =
          std::string(1, static_cast<char>("aAbB\x81z"[gen() % 6])) + std::to_string(gen() % 5);
      // The factors carry values past 0x7FFFFFFF, such as 3 * 0x30000000 = 0x90000000, where a
      // signed comparison would put them first.
      e->KeyId = gen() % 7 * 0x30000000u;
      e->Created = gen() % 4 * 0x50000000u;
      e->Bits = static_cast<uint16_t>(512 * (1 + gen() % 4));
      const bool tagged = gen() % 3 == 0;
      tagOf[e.get()] = tagged;
      tags.SetTag(i, tagged);
      list.Put(i, std::move(e));
    }
    tags.SetTag(n + 1, true);  // beyond the sorted range: untouched
    const SortColumn column = static_cast<SortColumn>(round % 4);
    SortKeys(list, tags, 1, n, column);
    // Only a smaller key after a larger one is ruled out, so equal neighbors pass.
    for (uint16_t i = 1; i < n; ++i) ASSERT_FALSE(KeyLess(list[i + 1], list[i], column));
    ASSERT_EQ(list.Count(), n);
    std::map<const KeyEntry*, bool> after;
    for (uint16_t i = 1; i <= n; ++i) after[&list[i]] = tags.IsTagged(i);
    EXPECT_EQ(after, tagOf) << "round " << round;
    EXPECT_TRUE(tags.IsTagged(n + 1));
  }
}

TEST(SortKeys, PartOfTheListAndTinyRanges) {
  KeyList list;
  KeyTags tags;
  for (uint16_t i = 1; i <= 5; ++i) {
    auto e = std::make_unique<KeyEntry>();
    e->Bits = static_cast<uint16_t>(600 - i);
    list.Put(i, std::move(e));
  }
  SortKeys(list, tags, 2, 4, SortSize);
  // Bits start as 599 down to 595. Places 2 to 4 alone are sorted, so 598, 597, 596 turn round and
  // the two ends stay.
  const uint16_t want[] = {599, 596, 597, 598, 595};
  for (uint16_t i = 1; i <= 5; ++i) EXPECT_EQ(list[i].Bits, want[i - 1]);
  SortKeys(list, tags, 3, 3, SortSize);
  SortKeys(list, tags, 0, 0, SortSize);
  EXPECT_EQ(list[3].Bits, 597);
}

// The quicksort as the list always had it (middle pivot, both scans, swap and step),
// written out plainly over KeyLess: the tightened sort must leave every key, equal ones
// too, exactly where this one does.
void ReferenceSort(std::vector<const KeyEntry*>& v, long lo, long hi, SortColumn column) {
  // Signed, because j can step to -1: with two keys in ascending order the pivot is v[0], which is
  // swapped with itself, and j ends below lo.
  long i = lo, j = hi;
  const KeyEntry* pivot = v[(lo + hi) / 2];
  do {
    while (KeyLess(*v[i], *pivot, column)) ++i;
    while (KeyLess(*pivot, *v[j], column)) --j;
    if (i <= j) std::swap(v[i++], v[j--]);
  } while (i <= j);
  if (lo < j) ReferenceSort(v, lo, j, column);
  if (i < hi) ReferenceSort(v, i, hi, column);
}

TEST(SortKeys, SameArrangementAsTheOriginalQuicksort) {
  std::mt19937 gen(11);
  // Some stems are equal once upper-cased, some are prefixes of others, one is empty and one
  // starts above 0x7F. That byte is a string of its own because the b and e after it would be read
  // as part of the hex escape.
  const std::string stems[] = {"anna", "ANNA", "Anna B", "anna b", std::string(1, '\x81') + "ber",
                               "Z",    "",     "anna becker", "ann"};
  for (int round = 0; round < 30; ++round) {
    for (SortColumn column : {SortUserId, SortKeyId, SortDate, SortSize}) {
      KeyList list;
      KeyTags tags;
      const KeyNumber n = 2 + gen() % 2000;
      for (KeyNumber i = 1; i <= n; ++i) {
        auto e = std::make_unique<KeyEntry>();
        e->UserId = stems[gen() % 9] + (gen() % 2 ? std::to_string(gen() % 3) : "");
        e->KeyId = gen() % 7;
        e->Created = gen() % 5;
        e->Bits = static_cast<uint16_t>(gen() % 4);
        list.Put(i, std::move(e));
      }
      std::vector<const KeyEntry*> want(n);
      for (KeyNumber i = 1; i <= n; ++i) want[i - 1] = &list[i];
      // Places here count from 0 and in the list from 1, which shifts the middle by one too: for
      // four keys (0 + 3) / 2 = 1 and (1 + 4) / 2 = 2 are the same entry.
      ReferenceSort(want, 0, static_cast<long>(n) - 1, column);
      SortKeys(list, tags, 1, n, column);
      for (KeyNumber i = 1; i <= n; ++i) ASSERT_EQ(&list[i], want[i - 1]) << "key " << i;
      ClearKeyList(list, n);
    }
  }
}

// Without equal user IDs the sort places each key by its rank: the same order as the
// quicksort, also where user IDs share their first eight bytes (or differ only past them,
// in length, in a NUL or in a byte above 0x7F) and where case alone tells two apart
// (equal then, so the quicksort arranges them).
TEST(SortKeys, UserIdOrderAsTheOriginalWithAndWithoutEqualOnes) {
  std::mt19937 gen(23);
  struct Case {
    const char* name;
    std::function<std::string(KeyNumber)> uid;
  } cases[] = {
      {"distinct", [&](KeyNumber i) { return "User " + std::to_string(i * 7919 % 100003); }},
      {"long shared prefix",
       [&](KeyNumber i) { return "Fidonet Sysop " + std::to_string(gen() % 1000000) + "-" + std::to_string(i); }},
      {"short, NUL and high bytes",
       [&](KeyNumber i) {
         std::string u = std::to_string(i);
         u.insert(u.begin() + static_cast<long>(gen() % (u.size() + 1)), "\0\x81\xFFz"[gen() % 4]);
         return u;
       }},
      {"case variants, equal", [&](KeyNumber i) { return std::string(i % 2 ? "abcdefgh" : "ABCDEFGH") + std::to_string(i / 2 % 50); }},
      // Names and addresses alike for 16, 32 and more bytes, in any case, some equal, some
      // ending where others go on with a NUL or a byte above 0x7F.
      {"alike past the first 32 bytes",
       [&](KeyNumber i) {
         static const char* const first[] = {"yusuf w. hoffmann", "Yusuf W. Hoffmann", "tina n. silva"};
         std::string u = std::string(first[gen() % 3]) + " <" + "yusuf.hoffmann" + std::to_string(gen() % 40);
         if (gen() % 3) u += "@fidonet.example>";
         if (gen() % 5 == 0) u += "\0\x81\xFF{"[gen() % 4];
         (void)i;
         return u;
       }},
      {"distinct, alike past the first 32 bytes",
       [&](KeyNumber i) { return "Fidonet Sysop of the Bulletin Board " + std::to_string(i * 7919 % 100003); }},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      KeyList list;
      KeyTags tags;
      const KeyNumber n = 2 + gen() % 3000;
      for (KeyNumber i = 1; i <= n; ++i) {
        auto e = std::make_unique<KeyEntry>();
        e->UserId = c.uid(i);
        tags.SetTag(i, gen() % 2);
        list.Put(i, std::move(e));
      }
      std::vector<const KeyEntry*> want(n);
      std::map<const KeyEntry*, bool> tagOf;
      for (KeyNumber i = 1; i <= n; ++i) {
        want[i - 1] = &list[i];
        tagOf[&list[i]] = tags.IsTagged(i);
      }
      ReferenceSort(want, 0, static_cast<long>(n) - 1, SortUserId);
      SortKeys(list, tags, 1, n, SortUserId);
      for (KeyNumber i = 1; i <= n; ++i) {
        ASSERT_EQ(&list[i], want[i - 1]) << c.name << ", key " << i;
        ASSERT_EQ(tags.IsTagged(i), tagOf[&list[i]]) << c.name << ", key " << i;
      }
      ClearKeyList(list, n);
    }
  }
}

// The search in the characters typed, against the plain way: every user ID decoded, then
// compared character by character. User IDs of printable ASCII (compared where they lie)
// and of UTF-8, code page 437 and control bytes (decoded), texts shorter and longer.
TEST(FindUserId, AsDecodingEveryUserId) {
  auto plain = [](const KeyList& list, KeyNumber from, KeyNumber count, std::u32string_view text) -> KeyNumber {
    auto upper = [](char32_t c) -> char32_t {
      if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return c - 32;
      if (c >= 0x450 && c <= 0x45F) return c - 80;
      return c;
    };
    for (KeyNumber j = from; j <= count; ++j) {
      const KeyEntry& e = list[j];
      const std::u32string uid = DecodeUserId(e.RawUserId.empty() ? e.UserId : e.RawUserId, e.Version);
      if (uid.size() < text.size()) continue;
      size_t i = 0;
      while (i < text.size() && upper(uid[i]) == upper(text[i])) ++i;
      if (i == text.size()) return j;
    }
    return 0;
  };
  std::mt19937 gen(31);
  const std::string pieces[] = {"a", "B", "z", " ", "\xC3\xA9", "\xC3\x89", "\xD0\xB6", "\x82", "\x90",
                                "\x01", "\x7F", "~", "\xE2\x82\xAC", "\xFF"};
  KeyList list;
  const KeyNumber n = 3000;
  for (KeyNumber i = 1; i <= n; ++i) {
    auto e = std::make_unique<KeyEntry>();
    const size_t len = gen() % 6;
    for (size_t k = 0; k < len; ++k) e->UserId += pieces[gen() % 14];
    e->Version = gen() % 2 ? 4 : 3;
    if (gen() % 4 == 0) std::swap(e->RawUserId, e->UserId), e->UserId = "shown";
    list.Put(i, std::move(e));
  }
  const std::u32string letters = U"aBz \u00e9\u00c9\u0436\u0416\u00e9\u00c7~\u20ac\u263a\u2302\u00ff";
  for (int round = 0; round < 400; ++round) {
    std::u32string text;
    const size_t len = gen() % 4;
    for (size_t k = 0; k < len; ++k) text += letters[gen() % letters.size()];
    const KeyNumber from = 1 + gen() % n;
    ASSERT_EQ(FindUserId(list, from, n, text), plain(list, from, n, text)) << "round " << round;
  }
  ClearKeyList(list, n);
}

}  // namespace
}  // namespace wx
