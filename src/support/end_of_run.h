// A normal end of the run from deep inside an operation (a damaged group file ends the
// program after its notice): it unwinds to the application, whose exit handler ends the
// process with exit code 0, without an error report.
#pragma once

namespace wx {

struct EndOfRun {};

}  // namespace wx
