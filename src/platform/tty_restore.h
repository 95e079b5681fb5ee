// Gives the user's terminal back on every way out of the process: normal return and
// exit(), an uncaught exception (through abort), SIGTERM, SIGHUP, SIGINT, SIGQUIT and
// the crash signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). The signal handlers
// only write a fixed byte string and reset the terminal settings (both
// async-signal-safe), then re-raise the signal with its default action.
#pragma once

#include <termios.h>

namespace wx::tty_restore {

// Remembers the settings of the terminal on ttyFd to give back, and where the leave
// sequence goes; installs the handlers (once per process).
void Arm(int ttyFd, int outFd, const termios& original);
// What leaving the current screen mode takes; a string literal (or nullptr for none).
void SetLeaveSequence(const char* bytes);
// Restores now: writes the leave sequence and the original settings. Safe in a signal
// handler; does nothing when not armed.
void RestoreNow();
// Restores and stops watching (the terminal object is gone).
void Disarm();

}  // namespace wx::tty_restore
