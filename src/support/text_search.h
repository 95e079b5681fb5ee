// Searching a text for a fixed phrase by the Boyer-Moore-Horspool method; the skip
// table is prepared once for a phrase and then used for every search.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace wx {

using SkipTable = std::array<size_t, 256>;

void PrepareSearch(std::string_view phrase, SkipTable& table);

// The position (counting from 1) of the leftmost match of phrase within the length
// characters of text that start at position first; 0 when there is none. Positions
// outside text are never read.
size_t Search(std::string_view text, size_t first, size_t length, std::string_view phrase,
              const SkipTable& table);

}  // namespace wx
