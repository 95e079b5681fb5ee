#include "ui/ask_key.h"

#include "ui/hot_text.h"

namespace wx {

uint16_t AskKey(Ui& ui, std::string_view prompt, uint8_t frame, uint8_t normal, uint8_t hot) {
  const int l = HotLength(prompt);
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.Con.TextAttr();
  // Asking without showing the question would take an answer to nothing.
  if (!ui.Windows.OpenWindow(c / 2 - l / 2 - 1, r / 2 - 1, c / 2 + l / 2 + 1, r / 2 + 1, 0x01,
                             frame, {}))
    return 0;
  ui.Con.GotoXY(2, 2);
  WriteHot(ui.Con, prompt, normal, hot);
  const uint16_t code = ui.Kbd.GetKey(true);
  ui.Windows.CloseWindow();
  ui.Con.SetTextAttr(attr);
  return code;
}

}  // namespace wx
