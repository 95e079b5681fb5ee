// The exit handler that every end of the program passes through: after a fatal run-time
// error it tells the user and writes ERR.LOG with the screen as it was; at every end it
// shows the cursor and clears the screen, and the exit code is 0.
#pragma once

#include <string>

#include "support/run_time_error.h"
#include "ui/ui.h"

namespace wx {

// error is null for a normal end. logDir is where ERR.LOG goes (the current directory).
int RunExitHandler(Ui& ui, const std::string& myName, const RunTimeError* error,
                   const std::string& logDir = ".");

}  // namespace wx
