// The pick menu: a vertical list of hot-letter items inside a window the caller opened,
// with a selection bar, the mouse, and keys of the caller's that end it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/ui.h"

namespace wx {

// Key codes that end a menu; a 0 entry ends the list early, at most 50 are looked at.
using MenuKeys = std::span<const uint16_t>;
constexpr size_t MaxMenuKeys = 50;

bool KeyInList(MenuKeys keys, uint16_t code);

// Mouse cells (from 0, inclusive) covered by the item rows: row y1 is item 1.
struct MouseArea {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Contains(int col, int row) const { return col >= X1 && col <= X2 && row >= Y1 && row <= Y2; }
};

// Item i (from 1) shows at column 3, row i + 1 of the current region. Returns the item
// chosen with Enter or a left click, 0x1B00 for Esc or the right button, or a key code
// found in keys (letters upper-cased). F1 shows ui.onlineHelp for the current item. The
// text attribute, cursor position and cursor visibility are as they were on return.
uint16_t PickMenu(Ui& ui, std::span<const std::string> items, int initial, uint8_t normal,
                  uint8_t bar, uint8_t highlight, const MouseArea& area, MenuKeys keys);

}  // namespace wx
