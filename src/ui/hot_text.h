// Texts with hot letters: "~" switches between the normal and the hot attribute, "!"
// switches dimmed text on and off; neither is shown.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/console.h"

namespace wx {

// Writes s at the cursor through text output, starting in Normal; the text attribute is
// left as the last switch set it.
void WriteHot(Console& con, std::string_view s, uint8_t normal, uint8_t hot);

// The length of s as shown with its "~" switches left out.
int HotLength(std::string_view s);

}  // namespace wx
