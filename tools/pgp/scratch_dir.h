// wendax-pgp's private scratch directories: $TMPDIR/wendax-pgp.PID.XXXXXX, holding the
// message text and keyring copies of one run. A run that was killed leaves its
// directory behind; the next run removes those whose process is gone.
#pragma once

#include <string>

namespace wx::pgp {

// $TMPDIR, or /tmp when it is unset or empty.
std::string TempDirectory();

// Makes a new scratch directory (mode 0700) in tmp, named with this process's id;
// throws PgpFailure when it cannot.
std::string MakeScratchDirectory(const std::string& tmp);

// Removes the scratch directories in tmp that this user owns, that are named as
// MakeScratchDirectory names them, and whose process no longer exists. Nothing else is
// touched: not another user's, not a link, not a directory of a process still running.
void RemoveStaleScratchDirectories(const std::string& tmp);

}  // namespace wx::pgp
