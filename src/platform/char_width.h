// How many cells a Unicode character takes on a terminal: 2 for the wide characters of
// East Asian scripts and emoji, 0 for combining marks and other characters that join the
// one before them, 1 for the rest.
#pragma once

#include <string>
#include <string_view>

namespace wx {

int CharWidth(char32_t ch);

// A byte of a text that is not valid in the text's character set, kept as itself (so that
// it is written back unchanged) and shown as one replacement mark.
constexpr char32_t UndecodedBase = 0x10FF00;
constexpr char32_t UndecodedByte(unsigned char b) { return UndecodedBase + b; }
constexpr bool IsUndecoded(char32_t ch) { return ch >= UndecodedBase && ch <= UndecodedBase + 0xFF; }

// What a character of a text is shown as: control characters as their code page 437
// glyphs (the face of a ^A kludge), an undecoded byte as the replacement mark.
char32_t ShownChar(char32_t ch);

// The cells a text takes on the screen (each character as ShownChar shows it).
int TextCells(std::u32string_view s);
// The text cut to at most cells cells, a double-width character never split; when it is
// cut and mark is not 0, it ends in mark (one cell) within the same room.
std::u32string CutToCells(std::u32string_view s, int cells, char32_t mark = 0);

}  // namespace wx
