// Opening files that may be hostile: a FIFO, a device or a directory in a file's place
// must neither hang the program nor be read as text, and a planted link must never make
// a temporary file land somewhere else.
#pragma once

#include <sys/types.h>

#include <string>

namespace wx {

// Opens path for reading without blocking (O_NONBLOCK, cleared once the file is known to
// be regular), close-on-exec. A path that is not a regular file is refused: -1 with errno
// EISDIR for a directory, ENXIO for anything else (a FIFO, a device, a socket), so that
// the caller shows its usual "not found" or "could not open" text. With follow_links
// off, a symbolic link in the last component is refused as well (ELOOP).
int OpenRegularFile(const std::string& path, bool followLinks = true);

// Creates path anew for writing: a stale regular file or link of that name is removed
// first (never followed), then the file is made with O_CREAT|O_EXCL|O_NOFOLLOW and the
// given mode. Anything else of that name (a directory, a FIFO) is left alone and the
// call fails with EEXIST. -1 with errno set on failure.
int CreateFreshFile(const std::string& path, mode_t mode = 0600);

}  // namespace wx
