// Waiting for another run that works in the same directory: its files there are its own
// until it is done with them (DirectoryLock).
#pragma once

#include "support/directory_lock.h"
#include "ui/ui.h"

namespace wx {

inline constexpr char DirectoryBusyText[] =
    "Another Wendax is working in this directory; waiting ... Esc gives up";

// Takes the lock; while another run holds it, a box says so and the lock is tried again
// four times a second, the program sleeping in between. True once it is held; false when
// the user gave up with Esc (or the right button), and then nothing was changed.
bool WaitForDirectories(Ui& ui, DirectoryLock& lock);

}  // namespace wx
