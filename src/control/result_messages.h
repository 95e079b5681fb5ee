// The messages the main loop shows for an operation's result: PGP's exit codes (and the
// editor's, through the same table), and Wendax's own results (collaring that found
// nothing to do). Ok, Cancelled and Reported (the operation has told the user itself)
// show nothing.
#pragma once

#include <string>

#include "pgprun/operation_result.h"

namespace wx {

// The text for result, empty when nothing is to be shown.
std::string ResultMessage(const OperationResult& result);

}  // namespace wx
