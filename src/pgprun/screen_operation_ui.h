// The message operations on the real screen: OperationUi over the console, the message
// box, the key wait and the program runner, with PGP run from the PGP directory.
#pragma once

#include <string>

#include "pgprun/operation_ui.h"
#include "ui/ui.h"

namespace wx {

class ScreenOperationUi : public OperationUi {
 public:
  // pgp_program is the path PgpEnvironment::PgpProgram() names; an empty one makes every
  // run fail to start, which the runner reports on the screen.
  ScreenOperationUi(Ui& ui, std::string pgpProgram)
      : ui_(ui), pgpProgram_(std::move(pgpProgram)) {}

  void SaveScreen() override;
  void RestoreScreen() override;
  void ClearScreen() override;
  void HideCursor() override;
  void ShowCursor() override;
  int RunPgp(const PgpCommand& command) override;
  void MessageBox(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  void WaitAnyKey() override;
  std::string ScreenText() override;
  bool HoldDirectories(DirectoryLock& lock) override;

 private:
  Ui& ui_;
  std::string pgpProgram_;
};

}  // namespace wx
