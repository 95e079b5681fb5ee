#include "keyring/browser_boxes.h"

#include <algorithm>

#include "ui/wait_key.h"

namespace wx {

namespace {
constexpr size_t MaxNoticeText = ScreenCols - 5;  // the widest box still on the screen
}

void ShowBrowserHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ui.mouse.HideMouse();
  const uint8_t attr = ui.con.TextAttr();
  if (ui.windows.OpenWindow(20, 10, 60, 17, titleAttr, frameAttr, "Help")) {
    ui.con.SetTextAttr(textAttr);
    static constexpr const char* Lines[] = {
        " Esc   - Abort",
        " Alt-I,",
        " Enter - View key info",
        " Alt-E - Extract key to key.asc",
        " Alt-S - Sort on Size/KeyId/Date/UserID",
        " +-*   - Tag All/None/Invert",
    };
    for (int i = 0; i < 6; ++i) ui.windows.WriteStrAt(2, 2 + i, Lines[i], textAttr);
    ui.windows.WriteStrAt(17, 8, "Press a key", textAttr);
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

void ShowNotice(Ui& ui, std::string_view text) {
  text = text.substr(0, MaxNoticeText);
  const int l = static_cast<int>(text.size());
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.con.TextAttr();
  if (ui.windows.OpenWindow(c / 2 - l / 2 - 1, r / 2 - 1, c / 2 + l / 2 + 2 + l % 2, r / 2 + 1,
                            0x01, 0x19, {})) {
    ui.con.SetTextAttr(0x1E);
    ui.windows.WriteStrAt(3, 2, text, 0x1E);
    ui.windows.WriteStrAt(std::max(1, l / 2 - 3), 3, "Press a key", 0x1E);
    ui.kbd.FlushKeyboard();  // keys typed before the box do not close it
    WaitKeyOrRightButton(ui);
    ui.windows.CloseWindow();
  }
  ui.con.SetTextAttr(attr);
}

}  // namespace wx
