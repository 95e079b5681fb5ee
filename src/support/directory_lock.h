// Runs that share a directory take turns. WENDAX.TMP, PGP's output, pgpusers.lst and the
// key extracts lie under fixed names in the current directory, and the RewriteFile in
// the message's: two runs there at once would replace or remove each other's files. A run
// holds an flock on WENDAX.LCK in each directory it writes in, from before it makes the
// first of those files until it has removed the last. The system lets go of the lock
// when the run ends however it ends, so a run killed outright holds nothing, and the
// lock file itself goes with the last run that held it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wx {

inline constexpr char DirectoryLockName[] = "WENDAX.LCK";

class DirectoryLock {
 public:
  // The directories ("" is the current one); one named twice, in any spelling, is locked
  // once. They are always taken in the same order, so two runs never wait for each other.
  explicit DirectoryLock(const std::vector<std::string>& directories);
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes every lock without waiting. False when another live run holds one of them; then
  // none is held. A directory where no lock file can be made (read-only, not ours) counts
  // as taken: nothing can be made there by this run either, and every later step fails
  // as it would have.
  bool TryTake();
  void Release();
  bool Held() const { return held_; }

 private:
  struct Lock {
    std::string Path;  // of the lock file
    dev_t Device = 0;  // of the directory, for the order
    ino_t Inode = 0;
    int Fd = -1;
    int Slot = -1;  // for the clean-up on a signal
  };
  std::vector<Lock> locks_;
  bool held_ = false;
};

// Whether a file of the run's own that a run killed outright may have left in a directory
// is one: a regular file (not a link) of this user's, mode 0600, one link. Only call it
// while holding the directory's lock.
bool IsLeftScratchFile(const std::string& path);

}  // namespace wx
