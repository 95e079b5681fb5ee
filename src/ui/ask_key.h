// A one-line question in a small centred box; the answer is the next key.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui.h"

namespace wx {

// Shows the hot-letter prompt in a three-row box in the screen's middle (frame in the
// frame attribute) and returns the next key, letters upper-cased. Without memory for the
// box nothing is asked and the result is 0.
uint16_t AskKey(Ui& ui, std::string_view prompt, uint8_t frame, uint8_t normal, uint8_t hot);

}  // namespace wx
