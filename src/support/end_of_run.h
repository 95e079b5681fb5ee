// The program ends here, normally: the user has been told why (a MessageFile that has
// gone, a damaged group file), and the exit handler runs as after Quit, with exit code 0.
#pragma once

namespace wx {

struct EndOfRun {};

}  // namespace wx
