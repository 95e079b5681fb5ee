// The one-line input field of the message editor and the group name prompt: the old text
// shown selected, insert and overwrite modes, a caller-given character set, Enter, Tab or
// Esc to end (Esc keeps the old text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/strings.h"
#include "ui/ui.h"

namespace wx {

// The field starts at (x, y) of the current region and is maxLen cells wide, its empty
// part shown with fill. back is the background (0-7), fore the text colour. Returns 13,
// 9 or 27 for the key that ended the input; dest is the text, or initial after Esc.
uint16_t LineInput(Ui& ui, std::string& dest, std::string_view initial, int maxLen, int x, int y,
                   uint8_t back, uint8_t fore, uint8_t fill, bool upCase, const CharSet& allowed);

}  // namespace wx
