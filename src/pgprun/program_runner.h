// The one place where a child program starts: the execution screen (title, the command
// with any pass phrase hidden, rulers around the child's own output), the run on the
// pseudo-terminal, and the report of a start that failed.
#pragma once

#include <string>
#include <vector>

#include "ui/console.h"

namespace wx {

// A command for a child: the argument line as it is shown, and the argument vector it
// is run with (program name not included).
struct ChildCommand {
  std::string Line;
  std::vector<std::string> Args;
};

// The argument line with every pass phrase shown as dots: the word after a "-z" word
// and the rest of a word that starts with "-z" (either case).
std::string HidePassPhrase(const std::string& line);

// "DosError: ..." for a DOS error number, or the unknown-error line.
std::string DosErrorText(int dosError);

// "SIGKILL" for 9: the name the shell and kill(1) use.
std::string SignalName(int sig);
// The screen line after a child ended by a signal: "pgp was ended by SIGKILL".
std::string EndedBySignalText(const std::string& program, int sig);

// Clears the screen, shows the execution view, runs program with the command and
// returns its exit code, or -1 when it could not start (reported on the screen).
int RunProgram(Console& con, const std::string& program, const ChildCommand& command,
               const std::string& title);

}  // namespace wx
