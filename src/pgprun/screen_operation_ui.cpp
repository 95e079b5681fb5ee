/*
 * Carries out the screen side of a message operation by handing the calls on to the console,
 * message box, key wait and program runner. They share one Ui, held by reference, which must
 * outlive this object.
 */
#include "pgprun/screen_operation_ui.h"

#include "pgprun/program_runner.h"
#include "ui/directory_wait.h"
#include "ui/message_box.h"
#include "ui/wait_key.h"

namespace wx {

void ScreenOperationUi::SaveScreen() {
  ui_.Con.SaveScreen();
}
void ScreenOperationUi::RestoreScreen() {
  ui_.Con.RestoreScreen();
}
void ScreenOperationUi::ClearScreen() {
  ui_.Con.ClearRegion();
}
void ScreenOperationUi::HideCursor() {
  ui_.Con.CursorOff();
}
void ScreenOperationUi::ShowCursor() {
  ui_.Con.CursorOn();
}

int ScreenOperationUi::RunPgp(const PgpCommand& command) {
  return RunProgram(ui_.Con, pgpProgram_, ChildCommand{command.Line, command.Args}, command.Title);
}

void ScreenOperationUi::MessageBox(const std::string& text) {
  // Without wx:: the name would find this one-argument member instead of the free function, and
  // the call would not compile.
  wx::MessageBox(ui_, text, 0);
}
void ScreenOperationUi::WriteLine(const std::string& text) {
  ui_.Con.WriteLine(text);
}
void ScreenOperationUi::WaitAnyKey() {
  wx::WaitAnyKey(ui_);
}
std::string ScreenOperationUi::ScreenText() {
  return ui_.Con.ScreenText();
}

}  // namespace wx

namespace wx {

bool ScreenOperationUi::HoldDirectories(DirectoryLock& lock) {
  return WaitForDirectories(ui_, lock);
}

}  // namespace wx
