/*
 * Follows one path through the states Nothing, Made and Claimed, with a partial_files slot
 * registered alongside. Made, Claim and Keep begin with Release, which gives up the old slot and
 * state. Remove deletes according to the state and then releases, so a second call does nothing.
 */
#include "support/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/late_close.h"
#include "platform/partial_files.h"

namespace wx {

void ScratchFile::Made(int fd) {
  Release();
  struct stat st {};
  const int got = fd >= 0 ? ::fstat(fd, &st) : ::lstat(path_.c_str(), &st);
  // A file that cannot be looked up leaves the state at Nothing, and Remove will not touch the
  // path.
  if (got != 0) return;
  hold_ = Hold::Made;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  slot_ = partial_files::Remember(path_, device_, inode_);
}

void ScratchFile::Claim() {
  Release();
  hold_ = Hold::Claimed;
  slot_ = partial_files::Remember(path_);
}

void ScratchFile::Keep() {
  Release();
}

void ScratchFile::Remove() {
  if (hold_ == Hold::Made) {
    auto ours = [this](const struct stat& st) {
      return S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
    };
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && ours(st)) {
      // Held open while its name goes, the file (a whole message's text) is freed once
      // the result is on the screen.
      const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat held {};
      // open looks the name up anew, so the descriptor is compared as well before it is held.
      const bool same = fd >= 0 && ::fstat(fd, &held) == 0 && ours(held);
      ::unlink(path_.c_str());
      if (same) {
        late_close::Hold(fd);
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  } else if (hold_ == Hold::Claimed) {
    ::unlink(path_.c_str());
  }
  Release();
}

void ScratchFile::Release() {
  partial_files::Forget(slot_);
  slot_ = -1;
  hold_ = Hold::Nothing;
}

}  // namespace wx
