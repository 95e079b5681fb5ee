/*
 * Searches a TextStore's rows, as stored bytes or as decoded characters, and steps between
 * headings recognised by the rules around them. Lines count from 1 but rows from 0, hence the
 * subtractions. No position is kept between calls: a caller goes on by passing in the line it
 * reached.
 */
#include "editor/help_search.h"

#include <algorithm>

namespace wx {

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Holds(std::string_view line, std::string_view text) {
  return std::search(line.begin(), line.end(), text.begin(), text.end(),
                     [](char a, char b) { return Upper(a) == Upper(b); }) != line.end();
}

// A line drawn of one box-drawing character, as the document separates its topics.
bool IsRule(std::string_view line) {
  // The length test also keeps line[0] below from reading an empty row.
  if (line.size() < 10) return false;
  // Where char is signed, a 0xC4 byte is negative and would never equal the constants.
  const unsigned char c = static_cast<unsigned char>(line[0]);
  if (c != 0xC4 && c != 0xCD) return false;
  return line.find_first_not_of(line[0]) == std::string_view::npos;
}

// A heading stands alone between two rules.
bool IsTopic(const TextStore& lines, int n) {
  // A heading needs a row on both sides, so the first and last lines never qualify.
  if (n < 2 || n >= static_cast<int>(lines.Rows())) return false;
  const std::string_view line = lines.Row(static_cast<size_t>(n - 1));
  return IsRule(lines.Row(static_cast<size_t>(n - 2))) &&
         IsRule(lines.Row(static_cast<size_t>(n))) && !IsRule(line) &&
         line.find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace

int FindText(const TextStore& lines, int from, std::string_view text) {
  const int n = static_cast<int>(lines.Rows());
  if (text.empty() || n == 0) return 0;
  from = std::clamp(from, 0, n);
  for (int k = 1; k <= n; ++k) {
    // With 5 rows and from 3 this visits 4, 5, 1, 2, 3.
    const int line = (from + k - 1) % n + 1;
    if (Holds(lines.Row(static_cast<size_t>(line - 1)), text)) return line;
  }
  return 0;
}

int FindChars(const TextStore& lines, int from, std::u32string_view text, const TextCodec& codec) {
  const int n = static_cast<int>(lines.Rows());
  if (text.empty() || n == 0) return 0;
  from = std::clamp(from, 0, n);
  auto upper = [](char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; };
  std::u32string row;
  for (int k = 1; k <= n; ++k) {
    const int line = (from + k - 1) % n + 1;
    // Comparing decoded characters keeps a match from starting inside a multi-byte one.
    codec.Decode(lines.Row(static_cast<size_t>(line - 1)), row);
    if (std::search(row.begin(), row.end(), text.begin(), text.end(),
                    [&](char32_t a, char32_t b) { return upper(a) == upper(b); }) != row.end())
      return line;
  }
  return 0;
}

int NextTopic(const TextStore& lines, int from, int step) {
  const int n = static_cast<int>(lines.Rows());
  // Unlike the searches, this does not wrap; a step of 0 could loop forever.
  for (int line = from + step; line >= 1 && line <= n; line += step)
    if (IsTopic(lines, line)) return line;
  return 0;
}

}  // namespace wx
