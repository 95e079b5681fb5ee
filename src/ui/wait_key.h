// Waiting for the user: a key or the right mouse button, the key discarded afterwards so
// that it never reaches the next menu.
#pragma once

#include "ui/ui.h"

namespace wx {

// Polls until a key is waiting or the right button is down (then until it is released),
// and empties the type-ahead buffer. The help boxes wait this way.
void WaitKeyOrRightButton(Ui& ui);

// The plain pause of the start-up and result screens: a line break, "■ Press any key" in
// light cyan, the colour back to light grey, then WaitKeyOrRightButton.
void WaitAnyKey(Ui& ui);

}  // namespace wx
