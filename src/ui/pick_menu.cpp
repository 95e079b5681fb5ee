/*
 * Runs a modal list menu. PickMenu paints the items, then repeats: move the bar, get one event
 * from NextEvent, change the current item, and test whether the event ends the menu. NextEvent
 * folds mouse clicks into the same codes as keys, so one switch serves both.
 */
#include "ui/pick_menu.h"

#include <vector>

#include "platform/input_event.h"
#include "ui/hot_text.h"

namespace wx {

bool KeyInList(MenuKeys keys, uint16_t code) {
  for (size_t i = 0; i < keys.size() && i < MaxMenuKeys && keys[i] != 0; ++i)
    if (keys[i] == code) return true;
  return false;
}

namespace {

// Waits for a left press inside the area, a right press or a key, and turns it into the
// menu's event: Enter (with *item set) for a left click released inside the area, Esc for
// the right button, the key code (upper-cased) for a key, 0 for nothing.
uint16_t NextEvent(Ui& ui, const MouseArea& area, int& item) {
  for (;;) {
    if (ui.Kbd.KeyWaiting()) return ui.Kbd.GetKey(true);
    const MouseReading m = ui.Mouse.MouseStatus();
    if (m.Right) {
      ui.Mouse.WaitButtonRelease(2);
      return key::Esc;
    }
    if (m.Left && area.Contains(m.Col, m.Row)) {
      ui.Mouse.WaitButtonRelease(1);
      const MouseReading at = ui.Mouse.Where();
      // Letting go outside the area cancels the click; the menu goes on with the same item.
      if (!area.Contains(at.Col, at.Row)) return 0;
      // The row at release counts, not the row pressed: with Y1 at 5, row 7 is item 3.
      item = at.Row - area.Y1 + 1;
      return key::Enter;
    }
  }
}

}  // namespace

uint16_t PickMenu(Ui& ui, std::span<const std::string> itemsIn, int initial, uint8_t normal,
                  uint8_t bar, uint8_t highlight, const MouseArea& area, MenuKeys keys) {
  // A copy, so the menu's texts stay the same even if the help callback changes the caller's
  // strings.
  const std::vector<std::string> items(itemsIn.begin(), itemsIn.end());
  const int count = static_cast<int>(items.size());
  Console& con = ui.Con;
  const bool cursorWasVisible = con.CursorVisible();
  con.CursorOff();
  const int cx = con.WhereX(), cy = con.WhereY();
  const uint8_t attr = con.TextAttr();
  // The bar's background with the low four bits of TmNiceColor: bar 0x70 and colour 0x1E give
  // 0x7E.
  const uint8_t barHot = static_cast<uint8_t>((bar & 0xF0) + (ui.Colors.TmNiceColor & 0x0F));

  auto draw = [&](int i, uint8_t base, uint8_t hot) {
    con.GotoXY(3, i + 1);
    WriteHot(con, items[static_cast<size_t>(i - 1)], base, hot);
  };
  for (int i = 1; i <= count; ++i) draw(i, normal, highlight);

  // An empty list returns this at once, without waiting for a key.
  uint16_t result = key::Esc;
  if (count > 0) {
    int current = initial >= 1 && initial <= count ? initial : 1;
    int previous = current;
    for (;;) {
      // The old item is painted first, so when both are the same item the bar stays visible.
      draw(previous, normal, highlight);
      draw(current, bar, barHot);
      const uint16_t event = NextEvent(ui, area, current);
      previous = current;
      switch (event) {
        case key::Down:
        case key::Left:
          ++current;
          break;
        case key::Up:
        case key::Right:
          --current;
          break;
        case key::Home:
          current = 1;
          break;
        case key::End:
          current = count;
          break;
        case key::F1:
          ui.Mouse.HideMouse();
          if (ui.OnlineHelp) ui.OnlineHelp(items[static_cast<size_t>(current - 1)]);
          ui.Mouse.ShowMouse();
          break;
        default:
          break;
      }
      // Wraps at both ends, before Enter returns the number: with 5 items, 6 becomes 1 and 0
      // becomes 5.
      if (current > count) current = 1;
      if (current < 1) current = count;
      if (event == key::Esc) break;
      if (event == key::Enter) {
        result = static_cast<uint16_t>(current);
        break;
      }
      // Esc and Enter have already ended the menu, so listing them in keys changes nothing. A
      // listed key that the switch also handles does its work there first; F1 shows help and then
      // ends the menu.
      if (event != 0 && KeyInList(keys, event)) {
        result = event;
        break;
      }
    }
  }

  con.SetTextAttr(attr);
  con.GotoXY(cx, cy);
  if (cursorWasVisible) con.CursorOn();
  return result;
}

}  // namespace wx
