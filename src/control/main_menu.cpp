/*
 * Shows the main menu and carries out what is chosen, driven by the rows of MainMenuTable.
 * RunMainLoop calls ShowMainMenu for a choice, and RowFor turns that number or key code into a
 * row. DispatchChoice runs the row's function through the caller's MenuRunner and filters the
 * result by the row's rule. What is left of the result comes back to the loop, which shows it as a
 * message. Rows without a text are not drawn, but their keys still work.
 */
#include "control/main_menu.h"

#include <cctype>

#include "control/result_messages.h"
#include "support/editor_command.h"
#include "ui/message_box.h"
#include "ui/pick_menu.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

constexpr uint16_t QuitKey = 0x5100, Esc = 0x1B00;

std::string Padded(std::string_view text) {
  std::string padded(text);
  padded.resize(28, ' ');  // 28 columns with the two tildes: one bar length for all
  return padded;
}

// A row's hot key: its letter between the tildes, upper-cased, as the pick menu gives it.
uint16_t HotKey(std::string_view text) {
  // The first tilde decides: "~V~iew" gives the key for V. A text without a tilde, or with nothing
  // after it, gives 0.
  const size_t tilde = text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= text.size()) return 0;
  return key::Char(
      static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[tilde + 1]))));
}

// The row a choice means: an item number counts the rows with a text; a hot key is a
// row's letter or a key without a row. Null for none.
const MainMenuItem* RowFor(uint16_t choice) {
  // Counts only rows with a text, since those alone are in the list the pick menu numbers.
  // Counting the others would shift each choice below them to the wrong row.
  int number = 0;
  for (const MainMenuItem& item : MainMenuTable()) {
    if (!item.Text.empty()) {
      if (++number == choice || HotKey(item.Text) == choice) return &item;
    } else {
      for (uint16_t k : item.Keys)
        if (k != 0 && k == choice) return &item;
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& MainMenuTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (const MainMenuItem& item : MainMenuTable())
      if (!item.Text.empty()) t.push_back(Padded(item.Text));
    return t;
  }();
  return texts;
}

// The letters of the drawn rows come first, in the order of MainMenuTexts, then the keys of the
// rows without a text. A 0 in Keys is an unused place and is left out.
const std::vector<uint16_t>& MainMenuHotkeys() {
  static const std::vector<uint16_t> keys = [] {
    std::vector<uint16_t> k;
    for (const MainMenuItem& item : MainMenuTable())
      if (!item.Text.empty()) k.push_back(HotKey(item.Text));
    for (const MainMenuItem& item : MainMenuTable())
      if (item.Text.empty())
        for (uint16_t code : item.Keys)
          if (code != 0) k.push_back(code);
    return k;
  }();
  return keys;
}

uint16_t ShowMainMenu(Ui& ui) {
  const ColorSet& c = ui.Colors;
  // Places not filled stay 0. The copy does not check the size, so the table must not yield more
  // than MaxMenuKeys keys.
  std::array<uint16_t, MaxMenuKeys> keys{};
  std::copy(MainMenuHotkeys().begin(), MainMenuHotkeys().end(), keys.begin());
  // The frame from row 5 holds one row per item: (40,5)-(70,24) for 18.
  const int rows = static_cast<int>(MainMenuTexts().size());
  // Without a window there is no menu to choose from; Esc makes RunMainLoop end instead of asking
  // again and again.
  if (!ui.Windows.OpenWindow(40, 5, 70, 5 + rows + 1, c.TitleColor, c.BorderColor, "")) return Esc;
  ui.Windows.FrameWindow(FrameSetFor(4), "Wendax Menu", c.TitleColor, c.BorderColor);
  ui.Mouse.ShowMouse();
  const uint16_t choice = PickMenu(ui, MainMenuTexts(), 1, c.NormalColor, c.BarColor,
                                   c.HighlightColor, MouseArea{40, 5, 69, 5 + rows - 1}, keys);
  ui.Mouse.HideMouse();
  ui.Windows.CloseWindow();
  return choice;
}

OperationResult DispatchChoice(Ui& ui, const Settings& settings, const MenuRunner& run,
                               uint16_t choice) {
  // Item numbers and hot keys lead to the same row.
  const MainMenuItem* item = RowFor(choice);
  // A key that belongs to no row does nothing and counts as success. A row without Run means quit,
  // which RunMainLoop handles before it gets here.
  if (item == nullptr || item->Run == nullptr) return OperationResult::Ok();
  OperationResult result = OperationResult::Ok();
  // The result stays Ok here, so the loop does not add a second message to this one.
  if (item->NeedsEditor && EditorCommand(settings).empty()) {
    MessageBox(ui, "Editor not defined in WENDAX.CFG!", 0);
  } else {
    // The replacement is taken only when the row has one and VIEWCOMMAND is empty; otherwise Run
    // is used.
    const MenuFunction f = item->WithoutViewCommand && settings.ViewCommand.empty()
                               ? item->WithoutViewCommand
                               : item->Run;
    result = run(f, choice);
  }
  // Runs after a failure or a missing editor as well, and its own result is dropped.
  if (item->After) run(item->After, choice);
  switch (item->Rule) {
    case ResultRule::Shown:
      return result;
    case ResultRule::SilentWhenCancelled:
      // Only a cancelled operation or a PGP that was not started is turned into Ok; other failures
      // still reach the user.
      if (result == OperationResult::Cancelled() || result.PgpNotStarted())
        return OperationResult::Ok();
      return result;
    case ResultRule::Silent:
      return OperationResult::Ok();
  }
  return result;
}

void RunMainLoop(Ui& ui, const Settings& settings, const MenuRunner& run,
                 const MenuLoopHooks& hooks) {
  bool quit = false;
  while (!quit) {
    // Starts as Ok on each round, so quitting shows no message.
    OperationResult result = OperationResult::Ok();
    // The hook hears true just before the menu is shown and false as soon as a choice is made, so
    // the pair encloses the time the menu waits.
    if (hooks.StartScreenShown) hooks.StartScreenShown(true);
    const uint16_t choice = ShowMainMenu(ui);
    if (hooks.StartScreenShown) hooks.StartScreenShown(false);
    const MainMenuItem* item = RowFor(choice);
    // There are three ways out: the quit key, Esc (also returned when the window could not be
    // opened) and a row without Run.
    if (choice == QuitKey || choice == Esc || (item != nullptr && item->Run == nullptr)) {
      quit = true;
    } else {
      ui.Con.SetForeground(7);
      result = DispatchChoice(ui, settings, run, choice);
    }
    if (!result.IsOk()) {
      ui.Con.CursorOff();
      const std::string message = ResultMessage(result);
      // A result can have no text of its own; then no box appears.
      if (!message.empty()) MessageBox(ui, message, 500);
    }
    // Called after the message has been dealt with, and not on the round that quits.
    if (!quit && hooks.AfterChoice) hooks.AfterChoice();
  }
}

}  // namespace wx
