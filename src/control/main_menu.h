// The main menu and its loop. The menu is one table (MainMenuTable, beside the functions
// its rows run): each row's text, with its hot letter between tildes, is what the menu
// shows, what its hot key is made of and the help topic F1 looks up in WENDAX.DOC; the
// function it runs; and the rule for the result, whose message the loop shows for half a
// second.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pgprun/operation_result.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

struct Session;

// What a row runs: the session, and the menu's choice (item number or hot key code).
using MenuFunction = OperationResult (*)(Session& s, uint16_t choice);

// How the loop takes a row's result.
enum class ResultRule : uint8_t {
  Shown,                // its message, when it has one
  SilentWhenCancelled,  // Cancelled, or PGP that did not start, shows nothing
  Silent,               // the row has told the user everything itself
};

struct MainMenuItem {
  // The row's text, the hot letter between tildes; empty for a key without a row.
  std::string_view Text;
  // The codes of a key without a row (Alt+J and Ctrl+Z both start the shell).
  std::array<uint16_t, 2> Keys{};
  MenuFunction Run = nullptr;  // none: the row ends the menu (Quit)
  ResultRule Rule = ResultRule::Shown;
  // Runs only when an editor is set (WENDAX.CFG's EDITOR, $VISUAL or $EDITOR); else
  // "Editor not defined in WENDAX.CFG!".
  bool NeedsEditor = false;
  // Runs after Run, also when there was no editor to run Run (its result is not kept).
  MenuFunction After = nullptr;
  // What the row runs instead when WENDAX.CFG sets no VIEWCOMMAND.
  MenuFunction WithoutViewCommand = nullptr;
};

// The main menu, rows in the order shown, then the keys without a row.
std::span<const MainMenuItem> MainMenuTable();

// The rows' texts padded to the bar's length, in order.
const std::vector<std::string>& MainMenuTexts();
// The hot keys: the rows' letters in row order, then the keys without a row.
const std::vector<uint16_t>& MainMenuHotkeys();

// Draws the menu window (40,5)-(70,24) for its 18 rows, runs the pick menu and closes the
// window.
uint16_t ShowMainMenu(Ui& ui);

// Runs a row's function: on the session, or watched (tests).
using MenuRunner = std::function<OperationResult(MenuFunction run, uint16_t choice)>;

// Runs one choice (item number or hot key code) with the table's rules.
OperationResult DispatchChoice(Ui& ui, const Settings& settings, const MenuRunner& run,
                               uint16_t choice);

// What the loop tells around the menu: the start screen under it is shown (true) and
// left (false); after every choice, once its result has been shown.
struct MenuLoopHooks {
  std::function<void(bool shown)> StartScreenShown;
  std::function<void()> AfterChoice;
};

// Shows the menu until Quit, Q or Esc; after each choice the result's message.
void RunMainLoop(Ui& ui, const Settings& settings, const MenuRunner& run,
                 const MenuLoopHooks& hooks = {});

}  // namespace wx
