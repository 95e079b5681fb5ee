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
  MenuAction EditMessage;      // 1, T: the external editor, then the [PGPKEY] macro
  MenuAction Sign;             // 2, S
  MenuAction ClearSign;        // 3, C
  MenuAction ClearSignCollar;  // 4, L
  MenuAction Encrypt;          // 5, E
  MenuAction SignEncrypt;      // 6, N
  MenuAction CheckSignature;   // 7, H
  MenuAction Decrypt;          // 8, D
  MenuAction Groups;           // 9, G
  MenuAction ExtractKeys;      // 10, X
  MenuAction InsertKey;        // 11, I: the message viewer and editor
  MenuAction ViewPublicRing;   // 12, V
  MenuAction ViewSecretRing;   // 13, R
  MenuAction KeyManagement;    // 14, K
  MenuAction Collar;           // 15, O
  MenuAction Uncollar;         // 16, U
  MenuAction ViewCommand;      // 17, M with VIEWCOMMAND set
  MenuAction EditConfig;       // Z: WENDAX.CFG in the editor...
  MenuAction ReloadConfig;     // ...then read again, ExplodeDelay set, title redrawn
  MenuAction EditPgpConfig;    // Alt+Z
  MenuAction DosShell;         // Alt+J, Ctrl+Z
  MenuAction SelectUserId;     // Alt+S
  // Around the menu: the start screen under it is shown (true) and left (false); after
  // every choice, once its result has been shown.
  std::function<void(bool shown)> StartScreenShown;
  std::function<void()> AfterChoice;
};

// Runs one choice (item number or hotkey code) with the loop's rules.
void DispatchChoice(Ui& ui, const Settings& settings, const MenuActions& actions, uint16_t choice,
                    int16_t& result);

// Shows the menu until Quit, Q or Esc; after each choice the result's message.
void RunMainLoop(Ui& ui, const Settings& settings, const MenuActions& actions);

}  // namespace wx
