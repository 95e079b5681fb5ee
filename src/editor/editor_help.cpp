#include "editor/editor_help.h"

namespace wx {

void ShowEditorHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ui.mouse.HideMouse();
  const uint8_t attr = ui.con.TextAttr();
  if (ui.windows.OpenWindow(20, 6, 60, 15, titleAttr, frameAttr, "Help")) {
    ui.con.SetTextAttr(textAttr);
    static constexpr const char* Lines[] = {
        " Esc,Q  To main menu",
        " Alt-A  Add Public key",
        " Alt-E  Edit file with external editor",
        " Alt-F  Add Fingerprint of public key",
        " A      Add line to end of message",
        " E      Edit current line",
        " Ins    Insert a new line",
        " Del    Delete current line",
    };
    for (int i = 0; i < 8; ++i) ui.windows.WriteStrAt(2, 2 + i, Lines[i], textAttr);
    ui.windows.WriteStrAt(17, 10, "Press a key", textAttr);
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
