// The texts of the run-time error numbers, as the error report names them.
#pragma once

#include <string>

namespace wx {

std::string RunTimeErrorText(int number);

}  // namespace wx
