/*
 * Runs outside programs for the menus: the editor and the view command as a command text for an
 * interpreter, the shell as the bare interpreter. A setting passes through ExpandPlaceholders,
 * which puts in the quoted file name, then InterpreterCommand, then RunProgram. Each runner saves
 * the screen first and restores it only when the child, and a wait for a key if there is one, is
 * over.
 */
#include "control/command_runners.h"

#include <cstdlib>

#include "support/editor_command.h"
#include "support/strings.h"
#include "ui/wait_key.h"

namespace wx {

namespace {

// Only the text is upper-cased, so the placeholder must be given in capitals. The index is then
// used on the setting as written.
size_t FindNoCase(const std::string& text, const char* placeholder) {
  return UpperCase(text).find(placeholder);
}

// The common part of the editor and the view command: run, then wait when asked to or
// when the command failed.
int RunThroughInterpreter(Ui& ui, const std::string& setting, const std::string& file,
                          const std::string& title) {
  const ExpandedCommand expanded = ExpandPlaceholders(setting, file);
  const int result = RunProgram(ui.Con, CommandInterpreter(), InterpreterCommand(expanded.Command), title);
  // The wait comes before the caller restores the screen, so what the child printed can still be
  // read.
  if (expanded.Wait || result != 0) WaitAnyKey(ui);
  return result;
}

}  // namespace

std::string CommandInterpreter() {
  for (const char* var : {"COMSPEC", "SHELL"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "/bin/sh";
}

std::string QuoteForShell(const std::string& name) {
  // An empty name counts as not plain: it becomes '' and so remains an argument instead of
  // vanishing.
  bool plain = !name.empty();
  for (unsigned char c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' ||
                      c == ':' || c == '@' || c == '%';
    if (!safe) plain = false;
  }
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

ExpandedCommand ExpandPlaceholders(const std::string& setting, const std::string& file) {
  // Both placeholders are found in the setting itself: a "!w" inside the file name is
  // part of the name, never a request to wait.
  const size_t f = FindNoCase(setting, "!F");
  const size_t w = FindNoCase(setting, "!W");
  ExpandedCommand out{"", w != std::string::npos};
  // With "vi !F !W" and the file "a b", f is 3 and w is 6: the command becomes "vi 'a b' " and
  // Wait is true. The extra ++i skips the placeholder's letter. A placeholder not found is npos,
  // which i never reaches; a second "!F" stays as text.
  for (size_t i = 0; i < setting.size(); ++i) {
    if (i == f) {
      out.Command += QuoteForShell(file);
      ++i;
    } else if (i == w) {
      ++i;
    } else {
      out.Command += setting[i];
    }
  }
  return out;
}

ChildCommand InterpreterCommand(const std::string& text) {
  return ChildCommand{" -c " + text, {"-c", text}};
}

int RunEditor(Ui& ui, const Settings& settings, const std::string& file) {
  ui.Mouse.HideMouse();
  ui.Con.SaveScreen();
  ui.Con.SetTextAttr(7);
  ui.Con.ClearRegion();
  const int result = RunThroughInterpreter(ui, EditorCommand(settings), file, "Running Editor");
  ui.Con.RestoreScreenWiped();
  ui.Mouse.ShowMouse();
  return result;
}

int RunViewCommand(Ui& ui, const Settings& settings, const std::string& messageFile) {
  ui.Con.SaveScreen();
  ui.Con.ClearRegion();
  const int result = RunThroughInterpreter(ui, settings.ViewCommand, messageFile, "Running ViewCommand");
  ui.Con.RestoreScreen();
  return result;
}

int RunDosShell(Ui& ui) {
  ui.Con.SaveScreen();
  RunProgram(ui.Con, CommandInterpreter(), ChildCommand{}, "Dosshell");
  ui.Con.RestoreScreenWiped();
  return 0;
}

}  // namespace wx
