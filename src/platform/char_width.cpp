/*
 * Measures and cuts text in terminal cells, using two range tables for wide and zero-width
 * characters. Text is measured as ShownChar displays it, but cutting copies the original
 * characters, so undecoded bytes survive.
 */
#include "platform/char_width.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace wx {

namespace {

using Range = std::pair<char32_t, char32_t>;

// Wide (W) and full-width (F) characters of East Asian Width, in blocks.
constexpr std::array<Range, 17> Wide = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},
}};

// Combining marks, zero-width spaces and joiners, direction marks, variation selectors.
constexpr std::array<Range, 20> Zero = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05C7},
    {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
}};

template <size_t N>
bool In(const std::array<Range, N>& table, char32_t ch) {
  // Needs a sorted table without overlaps: only the range before the first one starting past ch
  // can hold it. For 0x303F in Wide that is 0x2E80 to 0x303E, so the answer is no.
  const auto it = std::upper_bound(table.begin(), table.end(), ch,
                                   [](char32_t c, const Range& r) { return c < r.first; });
  return it != table.begin() && ch <= std::prev(it)->second;
}

}  // namespace

char32_t ShownChar(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return Cp437ToUnicode(static_cast<uint8_t>(ch));
  if (IsUndecoded(ch)) return 0xFFFD;
  return ch;
}

int CharWidth(char32_t ch) {
  if (ch < 0x300) return 1;
  // Zero goes first because the tables overlap: 0x302A lies in both and must take no cell.
  if (In(Zero, ch)) return 0;
  if (ch >= 0x1100 && In(Wide, ch)) return 2;
  return 1;
}

int TextCells(std::u32string_view s) {
  int cells = 0;
  for (char32_t ch : s) cells += CharWidth(ShownChar(ch));
  return cells;
}

std::u32string CutToCells(std::u32string_view s, int cells, char32_t mark) {
  if (TextCells(s) <= cells) return std::u32string(s);
  // The mark's cell is set aside: "abcd" cut to 3 with a mark keeps "ab" and the mark.
  const int room = mark != 0 ? cells - 1 : cells;
  std::u32string out;
  int used = 0;
  for (char32_t ch : s) {
    const int w = CharWidth(ShownChar(ch));
    // A wide character that does not fit ends the text, perhaps one cell short; combining marks
    // still pass when the room is full.
    if (used + w > room) break;
    out.push_back(ch);
    used += w;
  }
  if (mark != 0 && cells > 0) out.push_back(mark);
  return out;
}

}  // namespace wx
