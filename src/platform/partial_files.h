// Files a run is writing and has not yet put in place (a RewriteFile, a WorkFile), and
// the scratch files it removes when an operation ends (pgpusers.lst, PGP's output). When
// the process is ended by SIGTERM, SIGHUP or SIGINT the signal handler removes them, so
// that no half-written copy of a message and no plain text stays behind.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace wx::partial_files {

// Registers path; returns a slot for Forget, or -1 when every slot is taken (the file is
// then just not cleaned up on a signal). Not for use from a signal handler.
int Remember(const std::string& path);
// The same for the one file with this device and inode: whatever else comes to stand
// under that name later (the RewriteFile made over a WorkFile) is left alone.
int Remember(const std::string& path, dev_t device, ino_t inode);
// A lock file that keeps other runs away from the files above: removed after them.
int RememberLock(const std::string& path, dev_t device, ino_t inode);
// The file is in place or removed: the handler must leave it alone.
void Forget(int slot);
// Unlinks every remembered file. Async-signal-safe.
void RemoveNow();

// While one lives, SIGTERM, SIGHUP, SIGINT and SIGQUIT wait (they come once it is gone):
// a file made and remembered under it is never left between the two steps.
class HoldEndSignals {
 public:
  HoldEndSignals();
  ~HoldEndSignals();
  HoldEndSignals(const HoldEndSignals&) = delete;
  HoldEndSignals& operator=(const HoldEndSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace wx::partial_files
