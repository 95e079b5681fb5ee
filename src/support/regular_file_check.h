// Whether a file may be read as text: it opens without blocking (a FIFO or a device
// never hangs the program) and is a regular file. /dev/zero, a FIFO or a directory
// where a configuration file belongs is refused like a missing file.
#pragma once

#include <cstddef>
#include <string>

namespace wx {

bool IsRegularFile(const std::string& path);

// Lines longer than this in a configuration file are skipped whole.
constexpr size_t MaxConfigLine = 64 * 1024;

}  // namespace wx
