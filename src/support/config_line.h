// Configuration files are short lines of text: a line longer than this is no setting
// and is skipped whole.
#pragma once

#include <cstddef>

namespace wx {

constexpr size_t MaxConfigLine = 64 * 1024;

}  // namespace wx
