// The key management menu: nine items in a window of its own, their hot letters and Q,
// Esc and the right button for quit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace wx {

constexpr int KeyMenuItems = 9;
// The menu choice for leaving the menu: the main menu's Quit item.
constexpr uint16_t KeyMenuQuit = 18;

// The nine item texts, each 28 characters with its two tildes.
const std::array<std::string, KeyMenuItems>& KeyManagementMenuTexts();
// The keys that end the menu: C, E, Q, R, V, H, G, I, S, F.
const std::array<uint16_t, 10>& KeyManagementMenuKeys();

// The command (1 to 9) a menu result stands for, or KeyMenuQuit for Esc and Q; 0 for
// anything else.
uint16_t KeyMenuCommand(uint16_t menuResult);

// Shows the menu once, (40,6)-(70,16) with the bar on item 1, and stores the chosen
// command (1 to 9, or KeyMenuQuit) in menuChoice.
void KeyManagementMenu(Ui& ui, uint16_t& menuChoice);

}  // namespace wx
