// The guard around every step of the run: whatever a step throws ends the run the one way
// the error rule allows. EndOfRun is a normal end (the user has been told why); every
// other exception, of any type, is the fatal run-time error the exit handler reports.
#pragma once

#include <functional>
#include <optional>

#include "support/run_time_error.h"

namespace wx {

// nullopt when the step returned or ended the run with EndOfRun.
std::optional<RunTimeError> RunGuarded(const std::function<void()>& step);

// After the guard, where no screen is left to show the box on (the terminal objects could
// not be made, or the exit handler itself failed): ERR.LOG in the first of logDirs that
// takes it, and the one stderr line that says where. Returns the line.
std::string ReportWithoutScreen(const RunTimeError& error, const std::vector<std::string>& logDirs);

}  // namespace wx
