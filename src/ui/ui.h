// The user-interface services that every dialog, menu and list works with, handed around
// as one explicit object: the console, keyboard, mouse, window stack, the colours of the
// configuration, and the online help that F1 in a menu opens.
#pragma once

#include <functional>
#include <string>

#include "ui/colors.h"
#include "ui/console.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace wx {

struct Ui {
  Console& Con;
  Keyboard& Kbd;
  wx::Mouse& Mouse;  // qualified: the member takes the type's name
  WindowStack& Windows;
  ColorSet& Colors;
  // Shows the help topic of a menu item's text; empty until online help is there.
  std::function<void(const std::string& itemText)> OnlineHelp;
};

}  // namespace wx
