// A small program of the window layer for end-to-end checks: on a patterned screen it
// opens two nested windows and a message box, then runs a menu in a third window, and
// reports the item picked on the bottom row.
#pragma once

#include "platform/clock.h"
#include "platform/terminal.h"

namespace wx::test {

// Screen places the end-to-end test looks at.
struct WindowDemoLayout {
  static constexpr int OuterX1 = 3, OuterY1 = 3, OuterX2 = 36, OuterY2 = 12;
  static constexpr int InnerX1 = 10, InnerY1 = 7, InnerX2 = 44, InnerY2 = 16;
  static constexpr int MenuX1 = 48, MenuY1 = 4, MenuX2 = 74, MenuY2 = 11;  // six items
  static constexpr int ItemCol = MenuX1 + 2;
  static constexpr int FirstItemRow = MenuY1 + 1;
};

// Runs the demo; returns the menu's result (an item number, or 0x1B00 for Esc).
int RunWindowDemo(Terminal& term, Clock& clock);

}  // namespace wx::test
