/*
 * Checks Search, which gives the position of the leftmost match counted from 1, or 0 for none,
 * with the help of a table that PrepareSearch fills from the phrase. Both the fixed cases and the
 * random comparison with std::string::find go through Find.
 */
#include "support/text_search.h"

#include <gtest/gtest.h>

#include <random>

namespace wx {
namespace {

// The table depends on the phrase, so it is prepared anew before each search. Length is capped at
// the text size, which lets a case pass 100 to mean no limit.
size_t Find(std::string_view text, std::string_view phrase, size_t first = 1,
            size_t length = std::string::npos) {
  SkipTable t;
  PrepareSearch(phrase, t);
  return Search(text, first, std::min(length, text.size()), phrase, t);
}

TEST(TextSearchTest, Table) {
  struct Case {
    std::string text, phrase;
    size_t first, length, expected;
  };
  const Case cases[] = {
      {"xx Bad signature from user", "Bad signature from", 1, 100, 4},
      {"Bad signature from", "Bad signature from", 1, 100, 1},
      {"Bad signature fro", "Bad signature from", 1, 100, 0},  // phrase longer than text
      {"abcabc", "abc", 2, 100, 4},                            // leftmost from first on
      {"abcabc", "abc", 1, 5, 1},
      {"abcab", "abc", 2, 4, 0},  // window too short
      {"aaab", "aab", 1, 100, 2},
      {"xyz", "z", 1, 100, 3},  // one character: plain scan
      {"xyz", "z", 1, 2, 0},
      {"BAD signature from", "Bad signature from", 1, 100, 0},  // case matters
      {"", "a", 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.text, c.phrase, c.first, c.length), c.expected) << c.text << " / " << c.phrase;
}

TEST(TextSearchTest, AgreesWithPlainFindOnRandomTexts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // Three letters only, so that full and partial matches are frequent; the phrase has 1 to 4
    // characters and is never empty.
    std::string text(rng() % 60, 'a'), phrase(1 + rng() % 4, 'a');
    for (char& c : text) c = static_cast<char>('a' + rng() % 3);
    for (char& c : phrase) c = static_cast<char>('a' + rng() % 3);
    const size_t at = text.find(phrase);
    EXPECT_EQ(Find(text, phrase), at == std::string::npos ? 0 : at + 1) << text << " " << phrase;
  }
}

}  // namespace
}  // namespace wx
