// The colour of each kind of FidoNet line in the message viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_store.h"
#include "support/settings.h"

namespace wx {

// Whole lines, as the editor adds them (a key block, a fingerprint line).
using EditorLines = std::vector<std::string>;

// The colour of a line that is not the current one, by the first rule that matches:
// ^A kludges and SEEN-BY in Border; tear line, origin and PGP armor lines in Title;
// ".!. " lines and lines holding ">>" in TmNice; quotes in Highlight; the rest Normal.
struct LineColors {
  uint8_t Border, Title, TmNice, Highlight, Normal;
};
uint8_t LineColor(std::string_view line, const LineColors& c);

}  // namespace wx
