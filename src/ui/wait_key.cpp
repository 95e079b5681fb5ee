/*
 * Polls keyboard and right mouse button in turn until either ends the pause, then empties the key
 * buffer on both paths.
 */
#include "ui/wait_key.h"

namespace wx {

void WaitKeyOrRightButton(Ui& ui) {
  for (;;) {
    if (ui.Kbd.KeyWaiting()) break;
    if (ui.Mouse.MouseStatus().Right) {
      ui.Mouse.WaitButtonRelease(2);
      break;
    }
  }
  ui.Kbd.FlushKeyboard();
}

void WaitAnyKey(Ui& ui) {
  ui.Con.SetForeground(11);
  ui.Con.WriteLine();
  ui.Con.WriteLine("\xFE Press any key");
  ui.Con.SetForeground(7);
  WaitKeyOrRightButton(ui);
}

}  // namespace wx
