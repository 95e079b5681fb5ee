#include "ui/key_help_box.h"

namespace wx {

void ShowKeyHelpBox(Ui& ui, int x1, int y1, int x2, int y2, uint8_t titleAttr, uint8_t frameAttr,
                    uint8_t textAttr, std::initializer_list<const char*> rows) {
  ui.mouse.HideMouse();
  const uint8_t attr = ui.con.TextAttr();
  if (ui.windows.OpenWindow(x1, y1, x2, y2, titleAttr, frameAttr, "Help")) {
    ui.con.SetTextAttr(textAttr);
    int y = 2;
    for (const char* row : rows) ui.windows.WriteStrAt(2, y++, row, textAttr);
    ui.windows.WriteStrAt(17, y, "Press a key", textAttr);
    for (;;) {
      if (ui.kbd.KeyWaiting()) {
        ui.kbd.ReadKeyCode();
        break;
      }
      if (ui.mouse.MouseStatus().right) {
        ui.mouse.WaitButtonRelease(2);
        if (ui.kbd.KeyWaiting()) ui.kbd.ReadKeyCode();
        break;
      }
    }
    ui.windows.CloseWindow();
  }
  ui.con.SetTextAttr(attr);
  ui.mouse.ShowMouse();
}

}  // namespace wx
