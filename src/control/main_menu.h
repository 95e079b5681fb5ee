// The main menu and its loop: 18 items and 23 hotkeys, each dispatched to an operation
// that leaves a PgpResult, whose message the loop shows for half a second.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

constexpr int MainMenuItems = 18;
const std::array<std::string, MainMenuItems>& MainMenuTexts();
// The hotkeys: the items' letters in item order, then Z, Alt+Z, Alt+J, Ctrl+Z, Alt+S.
const std::array<uint16_t, 23>& MainMenuHotkeys();

// Draws the menu window (40,5)-(70,24), runs the pick menu and closes the window.
uint16_t ShowMainMenu(Ui& ui);

// What the menu can do. An action left empty does nothing (its part is not there yet).
// Each takes the PgpResult and the menu's choice (item number or hotkey code).
using MenuAction = std::function<void(int16_t& result, uint16_t choice)>;
struct MenuActions {
  MenuAction editMessage;      // 1, T: the external editor, then the [PGPKEY] macro
  MenuAction sign;             // 2, S
  MenuAction clearSign;        // 3, C
  MenuAction clearSignCollar;  // 4, L
  MenuAction encrypt;          // 5, E
  MenuAction signEncrypt;      // 6, N
  MenuAction checkSignature;   // 7, H
  MenuAction decrypt;          // 8, D
  MenuAction groups;           // 9, G
  MenuAction extractKeys;      // 10, X
  MenuAction insertKey;        // 11, I: the message viewer and editor
  MenuAction viewPublicRing;   // 12, V
  MenuAction viewSecretRing;   // 13, R
  MenuAction keyManagement;    // 14, K
  MenuAction collar;           // 15, O
  MenuAction uncollar;         // 16, U
  MenuAction viewCommand;      // 17, M with VIEWCOMMAND set
  MenuAction editConfig;       // Z: WENDAX.CFG in the editor...
  MenuAction reloadConfig;     // ...then read again, ExplodeDelay set, title redrawn
  MenuAction editPgpConfig;    // Alt+Z
  MenuAction dosShell;         // Alt+J, Ctrl+Z
  MenuAction selectUserId;     // Alt+S
};

// Runs one choice (item number or hotkey code) with the loop's rules.
void DispatchChoice(Ui& ui, const Settings& settings, const MenuActions& actions, uint16_t choice,
                    int16_t& result);

// Shows the menu until Quit, Q or Esc; after each choice the result's message.
void RunMainLoop(Ui& ui, const Settings& settings, const MenuActions& actions);

}  // namespace wx
