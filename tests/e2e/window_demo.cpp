/*
 * Builds the console, input pump, keyboard, mouse and window stack over the caller's terminal and
 * clock, then plays one fixed scene that waits for input three times: at the message box, in the
 * menu and at the result line. The windows share one stack, so each must be closed before the
 * result is written on the bare pattern. The menu's answer is both shown and returned.
 */
#include "tests/e2e/window_demo.h"

#include <string>
#include <vector>

#include "platform/cp437.h"

#include "support/settings.h"
#include "ui/console.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/message_box.h"
#include "ui/mouse.h"
#include "ui/pick_menu.h"
#include "ui/ui.h"
#include "ui/wait_key.h"
#include "ui/window_stack.h"

namespace wx::test {

int RunWindowDemo(Terminal& term, Clock& clock) {
  using L = WindowDemoLayout;
  Console con(term, clock);
  InputPump pump(con);
  Keyboard kbd(pump);
  Mouse mouse(pump);
  mouse.MouseReset();
  kbd.FlushKeyboard();
  WindowStack windows(con);
  windows.SetExplodeDelay(2);
  ColorSet colors;
  Ui ui{con, kbd, mouse, windows, colors, {}};

  con.CursorOff();
  // Filled before the first window opens, so that closing the windows has a pattern to bring back.
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) con.Screen().At(x, y) = {Cp437ToUnicode(0xB0), 0x17};
  windows.WriteStrAt(1, 1, " Wendax window demo ", colors.TitleColor);

  windows.OpenWindow(L::OuterX1, L::OuterY1, L::OuterX2, L::OuterY2, colors.TitleColor,
                     colors.BorderColor, "");
  windows.FrameWindow(FrameSetFor(3), " Outer ", colors.TitleColor, colors.BorderColor);
  con.SetTextAttr(colors.NormalColor);
  con.GotoXY(3, 3);
  con.WriteText("The lower window");

  // Overlaps the outer window in columns 10 to 36 and rows 7 to 12.
  windows.OpenWindow(L::InnerX1, L::InnerY1, L::InnerX2, L::InnerY2, colors.TitleColor,
                     colors.BorderColor, " Inner ");
  con.SetTextAttr(colors.HighlightColor);
  con.GotoXY(3, 3);
  con.WriteText("A window over a window");

  MessageBox(ui, "Two windows are open", 0);

  windows.OpenWindow(L::MenuX1, L::MenuY1, L::MenuX2, L::MenuY2, colors.TitleColor,
                     colors.BorderColor, "");
  windows.FrameWindow(FrameSetFor(4), " Menu ", colors.TitleColor, colors.BorderColor);
  std::vector<std::string> items = {"~S~ign message", "~E~ncrypt message", "~C~heck signature",
                                    "Edi~t~ message", "!Dimmed! item",     "~Q~uit"};
  // The markers ~ and ! take no cell: "~S~ign message" has 14 characters but shows 12, so it gets
  // 10 blanks. A label may show at most 22 cells, as the subtraction is unsigned.
  for (std::string& item : items) {  // one bar width for all: 22 cells shown
    size_t shown = 0;
    for (char c : item) shown += c != '~' && c != '!';
    item.append(22 - shown, ' ');
  }
  const std::vector<uint16_t> keys = {0x5300, 0x4500, 0x4300, 0x5400, 0x5100, 0};
  // Mouse cells count from 0, hence the smaller numbers: item rows 5 to 10 become 4 to 9.
  const int result =
      PickMenu(ui, items, 1, colors.NormalColor, colors.BarColor, colors.HighlightColor,
               MouseArea{L::MenuX1 - 1, L::FirstItemRow - 1, L::MenuX2 - 2,
                         L::FirstItemRow + static_cast<int>(items.size()) - 2},
               keys);
  windows.CloseWindow();
  windows.CloseWindow();
  windows.CloseWindow();

  con.SetTextAttr(0x0F);
  con.GotoXY(1, ScreenRows);
  con.WriteText(result == 0x1B00 ? std::string("Menu left with Esc")
                                 : "Picked item " + std::to_string(result));
  // Keeps the result line up until it is answered; the caller may give the terminal back right
  // after the return.
  WaitKeyOrRightButton(ui);
  return result;
}

}  // namespace wx::test
