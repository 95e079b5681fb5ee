// Command lines as argument vectors: programs are started directly, never through a
// shell, so a line is split here the way a DOS program's start-up code splits it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wx {

// Blanks (and tabs) separate arguments; double quotes group blanks into an argument and
// are removed; "" is an empty argument; an unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace wx
