// What an operation that runs PGP sees of the screen, the keyboard and the program
// runner: one interface, so that the menu code wires an operation with one line and
// tests run it against a recording double.
#pragma once

#include <string>

#include "pgprun/pgp_command.h"
#include "support/directory_lock.h"

namespace wx {

class OperationUi {
 public:
  virtual ~OperationUi() = default;
  virtual void SaveScreen() = 0;
  virtual void RestoreScreen() = 0;
  virtual void ClearScreen() = 0;
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  // Runs PGP with its title and argument line; its exit code, or -1 when it did not start.
  virtual int RunPgp(const PgpCommand& command) = 0;
  virtual void MessageBox(const std::string& text) = 0;  // waits for a key
  virtual void WriteLine(const std::string& text) = 0;   // a plain line on the text screen
  virtual void WaitAnyKey() = 0;                         // "■ Press any key"
  virtual std::string ScreenText() = 0;                  // the 2000 characters shown
  // Takes the lock of the directories the operation writes in, waiting while another
  // run holds it; false when the user gave up (nothing was changed).
  virtual bool HoldDirectories(DirectoryLock& lock) { return lock.TryTake(); }
};

}  // namespace wx
