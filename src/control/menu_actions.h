// What the main menu's rows run for one run: each item and key wired to its operation on
// the session's message, environment and settings as they stand when it is chosen.
#pragma once

#include "control/main_menu.h"
#include "control/session.h"

namespace wx {

// The rows' functions run on the session.
MenuRunner RunOn(Session& s);

// The key management menu until the user leaves it (item 14, and the whole run of KM).
OperationResult RunKeyManagement(Session& s);

// What runs once the message has been taken, before the menu first shows.
void RunSessionMenu(Session& s);

}  // namespace wx
