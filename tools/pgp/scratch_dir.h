// wendax-pgp's private scratch directories: $TMPDIR/wendax-pgp.PID.XXXXXX, holding the
// message text and keyring copies of one run. Each holds a lock file on which its run
// keeps an flock while it lives; a run that was killed leaves its directory behind, and
// the next run removes those whose lock no one holds. A process id would not do: in
// another PID namespace that shares /tmp a live run's id answers as gone.
#pragma once

#include <string>

namespace wx::pgp {

// $TMPDIR, or /tmp when it is unset or empty.
std::string TempDirectory();

// A scratch directory (mode 0700) in tmp, locked for the life of the object and removed
// with it. Throws PgpFailure when it cannot be made.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& tmp);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int lock_ = -1;
};

// The name of the lock file inside each scratch directory.
inline constexpr char ScratchLockName[] = ".lock";

// Removes the scratch directories in tmp that this user owns, that are named as
// ScratchDirectory names them, and whose lock no live run holds. Nothing else is touched:
// not another user's, not a link, not a directory whose lock is held or missing.
void RemoveStaleScratchDirectories(const std::string& tmp);

}  // namespace wx::pgp
