// The screen-test fixture with the whole user-interface aggregate built on it: window
// stack, colours (the configuration's defaults) and a Ui that routines take.
#pragma once

#include "common/ui_fixture.h"
#include "support/settings.h"
#include "ui/ui.h"
#include "ui/window_stack.h"

namespace wx::test {

class UiServicesFixture : public UiFixture {
 protected:
  // The whole screen filled with a pattern, so that restored and shaded cells are told
  // apart from blanks; every attribute has blink and intensity set, so shading
  // changes each one.
  void FillPattern() {
    for (int y = 1; y <= ScreenRows; ++y)
      for (int x = 1; x <= ScreenCols; ++x)
        con.Screen().At(x, y) = {static_cast<uint8_t>('A' + (x + y) % 26),
                                 static_cast<uint8_t>(0x88 | (((x + y) % 7) << 4) | (x % 8))};
  }

  WindowStack windows{con};
  ColorSet colors;
  Ui ui{con, kbd, mouse, windows, colors, {}};
};

}  // namespace wx::test
