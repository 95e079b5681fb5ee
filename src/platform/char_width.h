// How many cells a Unicode character takes on a terminal: 2 for the wide characters of
// East Asian scripts and emoji, 0 for combining marks and other characters that join the
// one before them, 1 for the rest.
#pragma once

namespace wx {

int CharWidth(char32_t ch);

}  // namespace wx
