// The message box: a centred one-line box, light red frame on red, yellow text, for every
// short notice and error of the system.
#pragma once

#include <string_view>

#include "ui/ui.h"

namespace wx {

// waitMs 0: "Press a key" on the bottom border, and the box stays until a key (typed
// after it appeared) or the right button; that key is discarded. Otherwise the box shows
// for waitMs without a prompt and keys stay in the buffer. Texts longer than 75
// characters are cut to fit the screen. Without memory for the window nothing shows.
void MessageBox(Ui& ui, std::string_view text, int waitMs);

}  // namespace wx
