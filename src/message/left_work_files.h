// What a run killed outright (SIGKILL, a power cut) could not take away: its WorkFile or
// RewriteFile (WENDAX.TMP) and its pgpusers.lst. The next run in those directories
// removes them when it starts, unless another run is working there.
#pragma once

#include <string>

namespace wx {

// In workDir ("" the current directory) and, with a message, the directory its
// RewriteFile goes in: a WENDAX.TMP that is a leftover (this user's regular file, 0600,
// one link; never the message itself) and a stale pgpusers.lst (IsStaleRecipientFile) are
// removed, when no other run holds the directory's lock. Nothing else is touched.
void RemoveLeftWorkFiles(const std::string& workDir, const std::string& messageFile);

}  // namespace wx
