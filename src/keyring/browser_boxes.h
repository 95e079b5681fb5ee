// The key browser's two small boxes: its help and the one-line notice that reports an
// extraction (and that the list is not the whole keyring).
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui.h"

namespace wx {

// The browser's keys, in a box from (20, 10) to (60, 17); waits for a key (discarded) or
// the right button (until it is released).
void ShowBrowserHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);

// A centred one-line box, yellow on blue, with "Press a key" on its bottom edge; waits for
// a key or a right click. Keys typed before and the closing key are discarded. Texts
// longer than 75 characters are cut to fit the screen.
void ShowNotice(Ui& ui, std::string_view text);

}  // namespace wx
