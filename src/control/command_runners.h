// The configured editor and view command, and the DOS shell: child programs run through
// the command interpreter ($COMSPEC, else $SHELL, else /bin/sh) on the runner's screen.
#pragma once

#include <string>

#include "support/settings.h"
#include "pgprun/program_runner.h"
#include "ui/ui.h"

namespace wx {

std::string CommandInterpreter();

// name as one word for the shell: quoted when it holds anything the shell interprets.
std::string QuoteForShell(const std::string& name);

// A copy of an EDITOR or VIEWCOMMAND setting with its first "!F" replaced by the file
// (quoted for the shell) and its first "!W" removed; placeholders in any letter case.
struct ExpandedCommand {
  std::string Command;
  bool Wait = false;
};
ExpandedCommand ExpandPlaceholders(const std::string& setting, const std::string& file);

// The interpreter's command for a command text: shown as " -c TEXT", run as {"-c", TEXT}.
ChildCommand InterpreterCommand(const std::string& text);

// Runs EDITOR on file; the caller has checked that EDITOR is set. Returns the result.
int RunEditor(Ui& ui, const Settings& settings, const std::string& file);
// Runs VIEWCOMMAND on the message file; the caller has checked that it is set.
int RunViewCommand(Ui& ui, const Settings& settings, const std::string& messageFile);
// The interpreter with no arguments, titled "Dosshell"; the result is always 0.
int RunDosShell(Ui& ui);

}  // namespace wx
