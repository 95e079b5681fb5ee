#include "ui/ask_key.h"

#include "ui/hot_text.h"

namespace wx {

uint16_t AskKey(Ui& ui, std::string_view prompt, uint8_t frame, uint8_t normal, uint8_t hot) {
  const int l = HotLength(prompt);
  const int c = ScreenCols, r = ScreenRows;
  const uint8_t attr = ui.con.TextAttr();
  // Asking without showing the question would take an answer to nothing.
  if (!ui.windows.OpenWindow(c / 2 - l / 2 - 1, r / 2 - 1, c / 2 + l / 2 + 1, r / 2 + 1, 0x01,
                             frame, {}))
    return 0;
  ui.con.GotoXY(2, 2);
  WriteHot(ui.con, prompt, normal, hot);
  const uint16_t code = ui.kbd.GetKey(true);
  ui.windows.CloseWindow();
  ui.con.SetTextAttr(attr);
  return code;
}

}  // namespace wx
