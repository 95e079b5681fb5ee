/*
 * Shows a modal help window and polls keyboard and mouse in turn until one closes it. If the
 * window does not open, the wait is skipped and only the text attribute is restored.
 */
#include "ui/key_help_box.h"

namespace wx {

void ShowKeyHelpBox(Ui& ui, int x1, int y1, int x2, int y2, uint8_t titleAttr, uint8_t frameAttr,
                    uint8_t textAttr, std::initializer_list<const char*> rows) {
  ui.Mouse.HideMouse();
  const uint8_t attr = ui.Con.TextAttr();
  if (ui.Windows.OpenWindow(x1, y1, x2, y2, titleAttr, frameAttr, "Help")) {
    ui.Con.SetTextAttr(textAttr);
    int y = 2;
    for (const char* row : rows) ui.Windows.WriteStrAt(2, y++, row, textAttr);
    ui.Windows.WriteStrAt(17, y, "Press a key", textAttr);
    for (;;) {
      // KeyWaiting also does the sleeping, so this loop does not spin.
      if (ui.Kbd.KeyWaiting()) {
        ui.Kbd.ReadKeyCode();
        break;
      }
      if (ui.Mouse.MouseStatus().Right) {
        ui.Mouse.WaitButtonRelease(2);
        if (ui.Kbd.KeyWaiting()) ui.Kbd.ReadKeyCode();
        break;
      }
    }
    ui.Windows.CloseWindow();
  }
  ui.Con.SetTextAttr(attr);
  ui.Mouse.ShowMouse();
}

}  // namespace wx
