/*
 * Finds a phrase by comparing its last character first and jumping ahead by the skip table. The
 * table passed to Search must come from PrepareSearch for the same phrase.
 */
#include "support/text_search.h"

#include <algorithm>

namespace wx {

void PrepareSearch(std::string_view phrase, SkipTable& table) {
  const size_t m = phrase.size();
  table.fill(m);
  // The last character is left out, so each skip is at least 1: "abc" gives a=2, b=1 and 3 for the
  // rest.
  for (size_t j = 1; j < m; ++j) table[static_cast<unsigned char>(phrase[j - 1])] = m - j;
}

size_t Search(std::string_view text, size_t first, size_t length, std::string_view phrase,
              const SkipTable& table) {
  const size_t m = phrase.size();
  if (m == 0 || first == 0 || first > text.size()) return 0;
  // Work on 0-based indexes inside the window [lo, hi).
  const size_t lo = first - 1;
  // Taking the minimum first keeps a huge length from overflowing lo + length.
  const size_t hi = lo + std::min(length, text.size() - lo);
  if (m > hi - lo) return 0;
  if (m == 1) {
    const size_t at = text.find(phrase[0], lo);
    return at != std::string_view::npos && at < hi ? at + 1 : 0;
  }
  const unsigned char tail = static_cast<unsigned char>(phrase[m - 1]);
  size_t i = lo + m - 1;
  while (i < hi) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == tail) {
      size_t k = 1;
      while (k < m && text[i - k] == phrase[m - 1 - k]) ++k;
      // i is the 0-based index of the match's last character: "abc" in "xabc" has i = 3, giving 3
      // - 3 + 2 = 2.
      if (k == m) return i - m + 2;
    }
    i += std::max<size_t>(table[c], 1);
  }
  return 0;
}

}  // namespace wx
