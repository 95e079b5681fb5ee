// The program ends here: the user has been told why on the screen (a MessageFile that has
// gone, a damaged group file), and the exit handler runs as after Quit. The run ends with
// the status and the standard-error line it carries (none: a normal end).
#pragma once

#include <string>

#include "support/exit_status.h"

namespace wx {

struct EndOfRun {
  int Status = exit_status::Done;
  std::string Reason;
};

}  // namespace wx
