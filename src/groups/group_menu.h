// The Group Management Menu of the main menu's "Group management": encrypt or sign and
// encrypt the message to a group, create, edit and remove groups.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "groups/group_commands.h"

namespace wx {

const std::array<std::string, 5>& GroupMenuTexts();
// E, S, C, D, R and Q.
const std::array<uint16_t, 6>& GroupMenuHotkeys();

// Shows the menu until Q, Esc, or encryption to a group (chosen or not); Create, Edit
// and Remove return to it.
void GroupMenu(GroupServices& g, const std::string& messageFile);

// The "Select Group" list over GROUPS.DAT, then EncryptToGroup with the group picked.
void ChooseGroup(GroupServices& g, const std::string& messageFile, bool sign);

}  // namespace wx
