// The main menu's actions for one run: each item and hotkey wired to its operation on
// the session's message, environment and settings as they stand when it is chosen.
#pragma once

#include "control/main_menu.h"
#include "control/session.h"

namespace wx {

MenuActions BuildActions(Session& s);

// The key management menu until the user leaves it (item 14, and the whole run of KM).
OperationResult RunKeyManagement(Session& s);

// What runs once the message has been taken, before the menu first shows.
void RunSessionMenu(Session& s);

}  // namespace wx
