#include "control/main_menu.h"

#include "control/result_messages.h"
#include "support/editor_command.h"
#include "ui/message_box.h"
#include "ui/pick_menu.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

constexpr uint16_t QuitKey = 0x5100, Esc = 0x1B00, QuitItem = 18;
constexpr uint16_t Z = 0x5A00, AltZ = 0x002C, AltJ = 0x0024, CtrlZ = 0x1A00, AltS = 0x001F;

std::string Padded(std::string text) {
  text.resize(28, ' ');  // 28 columns with the two tildes: one bar length for all
  return text;
}

}  // namespace

const std::array<std::string, MainMenuItems>& MainMenuTexts() {
  static const std::array<std::string, MainMenuItems> items = {
      Padded("Edi~t~ message"),
      Padded("~S~ign message"),
      Padded("~C~learSign message"),
      Padded("C~l~earSign & Collar message"),
      Padded("~E~ncrypt message"),
      Padded("Sig~n~ & Encrypt message"),
      Padded("C~h~eck signature"),
      Padded("~D~ecrypt message"),
      Padded("~G~roup management"),
      Padded("E~x~tract public keyblock(s)"),
      Padded("~I~nsert public key"),
      Padded("~V~iew public keyring"),
      Padded("View sec~r~et keyring"),
      Padded("~K~ey management"),
      Padded("C~o~llar message"),
      Padded("~U~ncollar message"),
      Padded("View ~m~essage"),
      Padded("~Q~uit"),
  };
  return items;
}

const std::array<uint16_t, 23>& MainMenuHotkeys() {
  static const std::array<uint16_t, 23> keys = {
      0x5400, 0x5300, 0x4300, 0x4C00, 0x4500, 0x4E00, 0x4800, 0x4400, 0x4700, 0x5800, 0x4900, 0x5600,
      0x5200, 0x4B00, 0x4F00, 0x5500, 0x4D00, 0x5100, Z,     AltZ,  AltJ,  CtrlZ, AltS};
  return keys;
}

uint16_t ShowMainMenu(Ui& ui) {
  const ColorSet& c = ui.Colors;
  std::array<uint16_t, MaxMenuKeys> keys{};
  std::copy(MainMenuHotkeys().begin(), MainMenuHotkeys().end(), keys.begin());
  if (!ui.Windows.OpenWindow(40, 5, 70, 24, c.TitleColor, c.BorderColor, "")) return Esc;
  ui.Windows.FrameWindow(FrameSetFor(4), "Wendax Menu", c.TitleColor, c.BorderColor);
  ui.Mouse.ShowMouse();
  const uint16_t choice = PickMenu(ui, MainMenuTexts(), 1, c.NormalColor, c.BarColor,
                                   c.HighlightColor, MouseArea{40, 5, 69, 22}, keys);
  ui.Mouse.HideMouse();
  ui.Windows.CloseWindow();
  return choice;
}

void DispatchChoice(Ui& ui, const Settings& settings, const MenuActions& a, uint16_t choice,
                    int16_t& result) {
  // Item numbers and hotkeys lead to the same action.
  int item = choice;
  if (choice > MainMenuItems) {
    item = 0;
    for (int i = 0; i < MainMenuItems; ++i)
      if (MainMenuHotkeys()[static_cast<size_t>(i)] == choice) item = i + 1;
  }
  auto run = [&](const MenuAction& action) {
    if (action) action(result, choice);
  };
  auto withEditor = [&](const MenuAction& action) {
    if (EditorCommand(settings).empty()) {
      MessageBox(ui, "Editor not defined in WENDAX.CFG!", 0);
      return false;
    }
    run(action);
    return true;
  };
  switch (item) {
    case 1: withEditor(a.EditMessage); return;
    case 2: run(a.Sign); return;
    case 3: run(a.ClearSign); return;
    case 4: run(a.ClearSignCollar); return;
    case 5:
    case 6:
      run(item == 5 ? a.Encrypt : a.SignEncrypt);
      if (result == -1) result = 0;  // cancelled, or PGP did not start
      return;
    case 7: run(a.CheckSignature); return;
    case 8:
      run(a.Decrypt);
      result = 0;  // decrypting has told the user everything itself
      return;
    case 9: run(a.Groups); return;
    case 10: run(a.ExtractKeys); return;
    case 11: run(a.InsertKey); return;
    case 12: run(a.ViewPublicRing); return;
    case 13: run(a.ViewSecretRing); return;
    case 14: run(a.KeyManagement); return;
    case 15: run(a.Collar); return;
    case 16: run(a.Uncollar); return;
    case 17: run(settings.ViewCommand.empty() ? a.InsertKey : a.ViewCommand); return;
    default: break;
  }
  switch (choice) {
    case Z:
      withEditor(a.EditConfig);
      run(a.ReloadConfig);  // also when there was no editor to run
      return;
    case AltZ: withEditor(a.EditPgpConfig); return;
    case AltJ:
    case CtrlZ:
      run(a.DosShell);
      result = 0;
      return;
    case AltS: run(a.SelectUserId); return;
    default: return;
  }
}

void RunMainLoop(Ui& ui, const Settings& settings, const MenuActions& actions) {
  bool quit = false;
  while (!quit) {
    int16_t result = 0;
    if (actions.StartScreenShown) actions.StartScreenShown(true);
    const uint16_t choice = ShowMainMenu(ui);
    if (actions.StartScreenShown) actions.StartScreenShown(false);
    if (choice == QuitKey || choice == Esc || choice == QuitItem) {
      quit = true;
    } else {
      ui.Con.SetForeground(7);
      DispatchChoice(ui, settings, actions, choice, result);
    }
    if (result != 0) {
      ui.Con.CursorOff();
      if (result != pgp_result::Reported) {
        const std::string message = PgpResultMessage(result);
        if (!message.empty()) MessageBox(ui, message, 500);
      }
    }
    if (!quit && actions.AfterChoice) actions.AfterChoice();
  }
}

}  // namespace wx
