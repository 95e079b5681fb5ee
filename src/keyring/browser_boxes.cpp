/*
 * Draws two modal boxes over the current screen and blocks until the user dismisses them. The help
 * box hands its fixed text and place to ShowKeyHelpBox; the notice sizes and opens its own window
 * from the text and puts the console's text attribute back at the end, even when the window does
 * not open.
 */
#include "keyring/browser_boxes.h"

#include <algorithm>

#include "ui/key_help_box.h"
#include "ui/wait_key.h"

namespace wx {

namespace {
constexpr size_t MaxNoticeText = ScreenCols - 5;  // the widest box still on the screen
}

void ShowBrowserHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ShowKeyHelpBox(ui, 20, 10, 60, 17, titleAttr, frameAttr, textAttr,
                 {
                     " Esc   - Abort",
                     " Alt-I,",
                     " Enter - View key info",
                     " Alt-E - Extract key to key.asc",
                     " Alt-S - Sort on Size/KeyId/Date/UserID",
                     " +-*   - Tag All/None/Invert",
                 });
}

void ShowNotice(Ui& ui, std::string_view text) {
  text = text.substr(0, MaxNoticeText);
  const int l = static_cast<int>(text.size());
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.Con.TextAttr();
  // The box is four columns wider than the text; l % 2 gives back the column that halving an odd
  // length loses. On 80 columns, 75 characters span columns 2 to 80.
  if (ui.Windows.OpenWindow(c / 2 - l / 2 - 1, r / 2 - 1, c / 2 + l / 2 + 2 + l % 2, r / 2 + 1,
                            0x01, 0x19, {})) {
    ui.Con.SetTextAttr(0x1E);
    ui.Windows.WriteStrAt(3, 2, text, 0x1E);
    ui.Windows.WriteStrAt(std::max(1, l / 2 - 3), 3, "Press a key", 0x1E);
    ui.Kbd.FlushKeyboard();  // keys typed before the box do not close it
    WaitKeyOrRightButton(ui);
    ui.Windows.CloseWindow();
  }
  ui.Con.SetTextAttr(attr);
}

}  // namespace wx
