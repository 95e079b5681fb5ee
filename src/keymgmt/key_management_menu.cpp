/*
 * Shows the key menu once and reduces the outcome to a command number. PickMenu returns either an
 * item number from the bar or the code of a key, and KeyMenuCommand brings both to the same
 * numbering. The window is opened and closed within the one call, so nothing of the menu is left
 * on the screen stack when the command runs.
 */
#include "keymgmt/key_management_menu.h"

#include <algorithm>

#include "ui/pick_menu.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

// Key codes carry the character in the high byte: 0x51 is Q and 0x1B is Esc.
constexpr uint16_t Esc = 0x1B00, Q = 0x5100;

std::string Padded(std::string text) {
  text.resize(28, ' ');
  return text;
}

}  // namespace

// The position of a text decides its command, so the order must match both KeyCommand and the
// numbers in KeyMenuCommand.
const std::array<std::string, KeyMenuItems>& KeyManagementMenuTexts() {
  static const std::array<std::string, KeyMenuItems> items = {
      Padded("~G~enerate keypair"),         Padded("~C~ertify (sign) a key"),
      Padded("~E~dit User-ID/Passphrase"),  Padded("~R~emove a key (or User-ID)"),
      Padded("~V~iew keyring contents"),    Padded("View ~f~ingerprints"),
      Padded("C~h~eck keyring signatures"), Padded("Remove s~i~g. from a User-ID"),
      Padded("~S~elect User-ID"),
  };
  return items;
}

const std::array<uint16_t, 10>& KeyManagementMenuKeys() {
  // The order is free here, unlike that of the texts, because KeyMenuCommand goes by the code and
  // not by the index.
  static const std::array<uint16_t, 10> keys = {0x4300, 0x4500, Q,     0x5200, 0x5600,
                                                 0x4800, 0x4700, 0x4900, 0x5300, 0x4600};
  return keys;
}

// Item 7 picked with the bar and the H key, 0x4800, both give 7.
uint16_t KeyMenuCommand(uint16_t r) {
  if (r >= 1 && r <= KeyMenuItems) return r;
  switch (r) {
    case 0x4700:
      return 1;  // G
    case 0x4300:
      return 2;  // C
    case 0x4500:
      return 3;  // E
    case 0x5200:
      return 4;  // R
    case 0x5600:
      return 5;  // V
    case 0x4600:
      return 6;  // F
    case 0x4800:
      return 7;  // H
    case 0x4900:
      return 8;  // I
    case 0x5300:
      return 9;  // S
    case Esc:
    case Q:
      return KeyMenuQuit;
    default:
      return 0;
  }
}

void KeyManagementMenu(Ui& ui, uint16_t& menuChoice) {
  const ColorSet& c = ui.Colors;
  if (!ui.Windows.OpenWindow(40, 6, 70, 16, c.TitleColor, c.BorderColor, "")) {
    // A result of 0 would make the loop in KeyManagement try to open the window again without end.
    menuChoice = KeyMenuQuit;  // no room for another window: nothing can be chosen
    return;
  }
  ui.Windows.FrameWindow(FrameSetFor(4), "Key Management Menu", c.TitleColor, c.BorderColor);
  ui.Mouse.ShowMouse();
  std::array<uint16_t, MaxMenuKeys> keys{};
  std::copy(KeyManagementMenuKeys().begin(), KeyManagementMenuKeys().end(), keys.begin());
  const uint16_t r = PickMenu(ui, KeyManagementMenuTexts(), 1, c.NormalColor, c.BarColor,
                              c.HighlightColor, MouseArea{40, 6, 69, 14}, keys);
  menuChoice = KeyMenuCommand(r);
  // Waiting for the release keeps the click that chose an item from also acting on the next
  // screen.
  if (ui.Mouse.MouseStatus().Left) ui.Mouse.WaitButtonRelease(1);
  ui.Mouse.HideMouse();
  ui.Windows.CloseWindow();
}

}  // namespace wx
