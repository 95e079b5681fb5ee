#include "ui/wait_key.h"

namespace wx {

void WaitKeyOrRightButton(Ui& ui) {
  for (;;) {
    if (ui.kbd.KeyWaiting()) break;
    if (ui.mouse.MouseStatus().right) {
      ui.mouse.WaitButtonRelease(2);
      break;
    }
  }
  ui.kbd.FlushKeyboard();
}

void WaitAnyKey(Ui& ui) {
  ui.con.SetForeground(11);
  ui.con.WriteLine();
  ui.con.WriteLine("\xFE Press any key");
  ui.con.SetForeground(7);
  WaitKeyOrRightButton(ui);
}

}  // namespace wx
