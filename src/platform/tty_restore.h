// Gives the user's terminal back on every way out of the process: normal return and
// exit(), an uncaught exception (through abort), SIGTERM, SIGHUP, SIGINT, SIGQUIT and
// the crash signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). The signal handlers
// only write fixed byte strings and reset the terminal settings (both
// async-signal-safe), end a child program still running and remove the run's partial
// and scratch files (see partial_files), then re-raise the signal with its default
// action, so that a crash still dumps core.
//
// SIGTSTP (a stop from outside; the keyboard sends none in raw mode) gives the terminal
// back the same way before the process stops; on SIGCONT the terminal object takes its
// mode again and redraws.
#pragma once

#include <termios.h>

namespace wx::tty_restore {

// Called first by the handler of a crash signal, before the terminal is restored; only
// async-signal-safe calls. What it returns (a NUL-terminated text, or nullptr) is written
// to the terminal once it is back in its own mode.
using CrashHook = const char* (*)(int sig);

// Remembers the settings of the terminal on ttyFd to give back, and where the leave
// sequence goes; installs the handlers (once per process).
void Arm(int ttyFd, int outFd, const termios& original);
// What leaving the current screen mode takes; a string literal (or nullptr for none).
void SetLeaveSequence(const char* bytes);
void SetCrashHook(CrashHook hook);
// After SIGTERM, SIGHUP, SIGINT or SIGQUIT, once the terminal is back, one line goes to
// standard error: name, ": ended by " and the signal's name ("wendax: ended by SIGTERM").
// Nothing is written until this is called.
void SetEndName(const char* name);
// Restores now: writes the leave sequence and the original settings. Safe in a signal
// handler; does nothing when not armed.
void RestoreNow();
// Restores and stops watching (the terminal object is gone).
void Disarm();

}  // namespace wx::tty_restore
