// The in-memory screen, scripted terminal and test clock that every screen test builds,
// with readers for cells, rows and attributes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "doubles/test_clock.h"
#include "doubles/test_terminal.h"
#include "ui/console.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"

namespace wx::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() { mouse.MouseReset(); }

  // Characters of screen row y from column x1 to x2 (1-based, inclusive).
  std::string Row(int y, int x1 = 1, int x2 = ScreenCols) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(Cp437Shown(con.Screen().At(x, y).Ch)));
    return s;
  }
  // The same with trailing blanks removed.
  std::string RowTrimmed(int y) const {
    std::string s = Row(y);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The characters of the cells themselves (Unicode, WideTail for a right half).
  std::u32string Chars(int y, int x1 = 1, int x2 = ScreenCols) const {
    std::u32string s;
    for (int x = x1; x <= x2; ++x) s.push_back(con.Screen().At(x, y).Ch);
    return s;
  }
  uint8_t Attr(int x, int y) const { return con.Screen().At(x, y).Attr; }
  uint8_t Ch(int x, int y) const { return Cp437Shown(con.Screen().At(x, y).Ch); }
  // Column of the first occurrence of text on row y, 0 when absent.
  int Find(int y, const std::string& text) const {
    const auto pos = Row(y).find(text);
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
  }

  TestClock clock;
  TestTerminal term{clock};
  Console con{term, clock};
  InputPump pump{con};
  Keyboard kbd{pump};
  Mouse mouse{pump};
};

}  // namespace wx::test
