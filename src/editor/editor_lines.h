// The text the message viewer holds: lines of at most 79 characters made from a file's
// lines (a longer line wraps at its last blank, or is split at column 79 when it has
// none, so that every character stays in order), and the colour of each kind of
// FidoNet line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/settings.h"

namespace wx {

constexpr size_t EditorLineWidth = 79;

using EditorLines = std::vector<std::string>;

// Appends line to lines as pieces of at most 79 characters: up to and including the last
// blank among the first 79 characters (a blank in column 1 does not count), or the first
// 79 characters when there is no such blank.
void AppendWrapped(EditorLines& lines, std::string_view line);

// What LoadLines found.
struct LoadedText {
  bool Ok = false;
  int Error = 0;                 // errno when !ok
  std::string LineEnd = "\r\n";  // the file's own line end, for saving it again
};

// Replaces lines with the file's lines, wrapped. Every line is held, however many there
// are. Not ok (lines emptied) when the file is not a regular file, cannot be opened or
// fails while being read.
LoadedText LoadLines(const std::string& file, EditorLines& lines);

// The colour of a line that is not the current one, by the first rule that matches:
// ^A kludges and SEEN-BY in Border; tear line, origin and PGP armor lines in Title;
// ".!. " lines and lines holding ">>" in TmNice; quotes in Highlight; the rest Normal.
struct LineColors {
  uint8_t Border, Title, TmNice, Highlight, Normal;
};
uint8_t LineColor(std::string_view line, const LineColors& c);

}  // namespace wx
