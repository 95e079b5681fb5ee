// The guard around every step of the run: whatever a step throws ends the run the one way
// the error rule allows. EndOfRun is an end the user has been told about (with the exit
// status and line it carries), and so is leaving the size notice; every other exception,
// of any type, is the fatal run-time error the exit handler reports.
#pragma once

#include <functional>
#include <optional>

#include "support/exit_status.h"
#include "support/run_time_error.h"

namespace wx {

// nullopt when the step returned or ended the run with EndOfRun or at the size notice;
// then *end (when given) holds how the run ends.
std::optional<RunTimeError> RunGuarded(const std::function<void()>& step, RunEnd* end = nullptr);

// How a run left at the size notice ends.
RunEnd SizeNoticeEnd(int cols, int rows);

// After the guard, where no screen is left to show the box on (the terminal objects could
// not be made, or the exit handler itself failed): ERR.LOG in the first of logDirs that
// takes it, and the one stderr line that says where ("wendax: fatal error 203, see
// DIR/ERR.LOG"). Returns the line.
std::string ReportWithoutScreen(const RunTimeError& error, const std::vector<std::string>& logDirs);

}  // namespace wx
