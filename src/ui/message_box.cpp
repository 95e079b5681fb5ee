#include "ui/message_box.h"

#include "ui/wait_key.h"

namespace wx {

namespace {
constexpr size_t MaxBoxText = ScreenCols - 5;  // the widest box still on the screen
}

void MessageBox(Ui& ui, std::string_view text, int waitMs) {
  text = text.substr(0, MaxBoxText);
  const int l = static_cast<int>(text.size());
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.con.TextAttr();
  if (!ui.windows.OpenWindow(c / 2 - l / 2 - 2, r / 2 - 1, c / 2 + l / 2 + 2, r / 2 + 1, 0x01, 0x4C,
                             {}))
    return;
  ui.con.SetTextAttr(0x4E);
  ui.con.GotoXY(3, 2);
  ui.con.WriteText(text);
  ui.con.WriteLine();
  ui.con.GotoXY(l / 2 - 3, 3);  // a column below 1 leaves the cursor at column 1
  if (waitMs == 0) {
    ui.con.WriteText("Press a key");
    ui.kbd.FlushKeyboard();  // keys typed before the box do not close it
    WaitKeyOrRightButton(ui);
  } else {
    ui.con.Delay(waitMs);
  }
  ui.windows.CloseWindow();
  ui.con.SetTextAttr(attr);
}

}  // namespace wx
