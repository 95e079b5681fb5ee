// The screen's colours, as WENDAX.CFG sets them: one ColorSet for the whole run.
#pragma once

#include <cstdint>

namespace wx {

// Six text attributes, background in the high nibble, foreground in the low one.
struct ColorSet {
  uint8_t NormalColor = 0x13;     // menu items and text
  uint8_t BarColor = 0x70;        // the selection bar
  uint8_t BorderColor = 0x17;     // frames and window interiors
  uint8_t TitleColor = 0x1E;      // titles and status lines
  uint8_t HighlightColor = 0x1B;  // hot letters and highlighted text
  uint8_t TmNiceColor = 0x1A;     // its foreground: the hot letter inside the bar
};

// The colours of a terminal that shows none (or of NO_COLOR), in place of WENDAX.CFG's:
// on such a terminal a coloured background is reverse video and a bright foreground bold,
// so the bar is reverse video, hot letters and titles are bold, and the hot letter inside
// the bar is both.
inline ColorSet MonochromeColors() {
  return ColorSet{0x07, 0x70, 0x07, 0x0F, 0x0F, 0x0F};
}

}  // namespace wx
