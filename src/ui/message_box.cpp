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
  const uint8_t attr = ui.Con.TextAttr();
  if (!ui.Windows.OpenWindow(c / 2 - l / 2 - 2, r / 2 - 1, c / 2 + l / 2 + 2, r / 2 + 1, 0x01, 0x4C,
                             {}))
    return;
  ui.Con.SetTextAttr(0x4E);
  ui.Con.GotoXY(3, 2);
  ui.Con.WriteText(text);
  ui.Con.WriteLine();
  ui.Con.GotoXY(l / 2 - 3, 3);  // a column below 1 leaves the cursor at column 1
  if (waitMs == 0) {
    ui.Con.WriteText("Press a key");
    ui.Kbd.FlushKeyboard();  // keys typed before the box do not close it
    WaitKeyOrRightButton(ui);
  } else {
    ui.Con.Delay(waitMs);
  }
  ui.Windows.CloseWindow();
  ui.Con.SetTextAttr(attr);
}

}  // namespace wx
