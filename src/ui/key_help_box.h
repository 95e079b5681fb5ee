// The small F1 boxes of the lists and the viewer: a "Help" window with one command a row
// and "Press a key" under them, open until a key or the right button.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "ui/ui.h"

namespace wx {

// The box from (x1, y1) to (x2, y2), the rows from its second line at column 2 and
// "Press a key" at column 17 on the line after the last. One key closes it and is taken
// (the keys typed after it stay for the caller); the right button closes it when it is
// released, taking a key that came meanwhile. The mouse is hidden while it shows.
void ShowKeyHelpBox(Ui& ui, int x1, int y1, int x2, int y2, uint8_t titleAttr, uint8_t frameAttr,
                    uint8_t textAttr, std::initializer_list<const char*> rows);

}  // namespace wx
