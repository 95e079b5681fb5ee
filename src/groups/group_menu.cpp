/*
 * Runs a five-item menu in a window and hands each choice to a group command. GroupMenu turns
 * PickMenu's answer, an item number or a key code, into an item from 0 to 5. Create, edit and
 * remove come back to the menu; the two encrypting items close it and end the loop through
 * ChooseGroup, which reads the group file, has a name picked and passes it to EncryptToGroup.
 */
#include "groups/group_menu.h"

#include <algorithm>

#include "groups/encrypt_to_group.h"
#include "groups/group_chooser.h"
#include "platform/input_event.h"
#include "ui/message_box.h"
#include "ui/pick_menu.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

constexpr uint16_t Quit = 0x5100;

std::string Padded(std::string text) {
  text.resize(28, ' ');  // 28 columns with the two tildes: one bar length for all
  return text;
}

}  // namespace

const std::array<std::string, 5>& GroupMenuTexts() {
  static const std::array<std::string, 5> items = {
      Padded("~E~ncrypt to group"), Padded("~S~ign and encrypt to group"),
      Padded("~C~reate group"),     Padded("E~d~it group"),
      Padded("~R~emove group"),
  };
  return items;
}

const std::array<uint16_t, 6>& GroupMenuHotkeys() {
  // The first five keep the order of GroupMenuTexts, because GroupMenu takes a key's index plus
  // one as its item: 0x4300 at index 2 gives item 3.
  static const std::array<uint16_t, 6> keys = {0x4500, 0x5300, 0x4300, 0x4400, 0x5200, Quit};
  return keys;
}

void GroupMenu(GroupServices& g, const std::string& messageFile) {
  Ui& ui = g.Ui;
  const ColorSet& c = ui.Colors;
  std::array<uint16_t, MaxMenuKeys> keys{};
  std::copy(GroupMenuHotkeys().begin(), GroupMenuHotkeys().end(), keys.begin());
  if (!ui.Windows.OpenWindow(40, 6, 70, 12, c.TitleColor, c.BorderColor, "")) return;
  ui.Windows.FrameWindow(FrameSetFor(4), "Group Management Menu", c.TitleColor, c.BorderColor);
  ui.Mouse.ShowMouse();
  bool open = true;
  for (;;) {
    const uint16_t choice = PickMenu(ui, GroupMenuTexts(), 1, c.NormalColor, c.BarColor,
                                     c.HighlightColor, MouseArea{40, 6, 69, 10}, keys);
    // A key code is above 5 and starts as 0. The loop leaves Quit out, so 0x5100 stays 0 and ends
    // the menu.
    int item = choice <= 5 ? choice : 0;
    for (size_t i = 0; i < 5; ++i)
      if (GroupMenuHotkeys()[i] == choice) item = static_cast<int>(i) + 1;
    if (item == 1 || item == 2) {
      // The menu goes before the list of groups shows; the main menu follows.
      ui.Windows.CloseWindow();
      // Without this the exit below would close a second window.
      open = false;
      ChooseGroup(g, messageFile, item == 2);
      break;
    }
    if (item == 3) CreateGroup(g);
    if (item == 4) EditGroups(g);
    if (item == 5) RemoveGroupCommand(g);
    if (item == 0) break;  // Q, Esc or the right button
  }
  ui.Mouse.HideMouse();
  if (open) ui.Windows.CloseWindow();
}

void ChooseGroup(GroupServices& g, const std::string& messageFile, bool sign) {
  Ui& ui = g.Ui;
  ui.Con.SaveScreen();
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (image && image->Groups.empty()) MessageBox(ui, NoGroupsText, 0);
  if (image && !image->Groups.empty()) {
    GroupChooser chooser(ui, image->Names());
    // Groups are indexed from 0 here, so -1 stands for no pick.
    int picked = -1;
    if (chooser.Open()) picked = chooser.Pick();
    chooser.Close();
    ui.Con.ClearRegion();
    if (picked >= 0)
      EncryptToGroup(g, messageFile, image->Groups[static_cast<size_t>(picked)].Name(), sign);
  }
  ui.Con.RestoreScreen();
  ui.Mouse.ShowMouse();
}

}  // namespace wx
