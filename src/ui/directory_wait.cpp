#include "ui/directory_wait.h"

#include <string_view>

#include "ui/keyboard.h"
#include "ui/mouse.h"

namespace wx {

namespace {
constexpr uint64_t RetryMs = 250;
}

bool WaitForDirectories(Ui& ui, DirectoryLock& lock) {
  if (lock.TryTake()) return true;
  const std::string_view text = DirectoryBusyText;
  const int l = static_cast<int>(text.size());
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.Con.TextAttr();
  const bool open = ui.Windows.OpenWindow(c / 2 - l / 2 - 2, r / 2 - 1, c / 2 + l / 2 + 2,
                                          r / 2 + 1, 0x01, 0x4C, {});
  if (open) {
    ui.Con.SetTextAttr(0x4E);
    ui.Con.GotoXY(3, 2);
    ui.Con.WriteText(text);
  }
  ui.Kbd.FlushKeyboard();
  bool held = false;
  for (;;) {
    // Every look for input ends by the next try at the latest.
    const uint64_t nextTry = ui.Con.Time().NowMs() + RetryMs;
    bool gaveUp = false;
    while (!gaveUp && ui.Con.Time().NowMs() < nextTry) {
      ui.Kbd.WakeAt(nextTry);
      while (ui.Kbd.KeyWaiting()) gaveUp = ui.Kbd.ReadKeyCode() == key::Esc || gaveUp;
      ui.Kbd.WakeAt(nextTry);
      if (!gaveUp && ui.Mouse.MouseStatus().Right) {
        ui.Mouse.WaitButtonRelease(2);
        gaveUp = true;
      }
    }
    if (gaveUp) break;
    if (lock.TryTake()) {
      held = true;
      break;
    }
  }
  ui.Kbd.FlushKeyboard();
  if (open) ui.Windows.CloseWindow();
  ui.Con.SetTextAttr(attr);
  return held;
}

}  // namespace wx
