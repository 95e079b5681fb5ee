// The exit handler that every end of the program passes through: after a fatal run-time
// error it tells the user and writes ERR.LOG with the screen as it was; at every end it
// shows the cursor and clears the screen. A fatal error ends the run with its own exit
// status and a line that names the error and ERR.LOG.
#pragma once

#include <string>
#include <vector>

#include "support/exit_status.h"
#include "support/run_time_error.h"
#include "ui/ui.h"

namespace wx {

// Where ERR.LOG may go, in the order tried: the current directory, the program
// directory, then $TMPDIR (or /tmp). Absolute paths.
std::vector<std::string> ErrorLogDirectories();

// The box's text once ERR.LOG was written to path (empty: nowhere); logDirs[0] is the
// directory the user is in, where the plain name is enough.
std::string ErrorBoxText(const std::string& path, const std::string& currentDir);

// error is null for a normal end (status 0, nothing to say). ERR.LOG goes to the first of
// logDirs that takes it, and the box names where it is.
RunEnd RunExitHandler(Ui& ui, const std::string& myName, const RunTimeError* error,
                      const std::vector<std::string>& logDirs);
inline RunEnd RunExitHandler(Ui& ui, const std::string& myName, const RunTimeError* error,
                          const std::string& logDir = ".") {
  return RunExitHandler(ui, myName, error, std::vector<std::string>{logDir});
}

}  // namespace wx
