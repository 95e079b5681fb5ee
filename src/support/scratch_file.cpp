/*
 * Ties a file name to what may be deleted under it: nothing, whatever stands there (claimed), or
 * one file known by device and inode. Claim followed by ChildEnded narrows the second to the
 * third; Made goes there directly. Each change of state passes through Release, which also drops
 * the entry in partial_files.
 */
#include "support/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/late_close.h"
#include "platform/partial_files.h"

namespace wx {

void ScratchFile::Made(int fd) {
  // The earlier slot is forgotten first; if the stat then fails, nothing is held and Remove
  // deletes nothing.
  Release();
  struct stat st {};
  const int got = fd >= 0 ? ::fstat(fd, &st) : ::lstat(path_.c_str(), &st);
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

void ScratchFile::ChildEnded() {
  if (hold_ != Hold::Claimed) return;
  // O_NONBLOCK keeps the open from waiting for a writer should a FIFO stand there.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The child wrote nothing there, or nothing a scratch file could be: nothing to remove.
    if (fd >= 0) ::close(fd);
    Release();
    return;
  }
  Made(fd);
  // Set only after Made, whose Release would otherwise hand this descriptor to late_close at once.
  held_ = fd;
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
      int fd = held_;
      // Cleared so that Release below does not hand over the same descriptor twice.
      held_ = -1;
      if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat opened {};
      const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 && ours(opened);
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
  if (held_ >= 0) late_close::Hold(held_);
  held_ = -1;
  partial_files::Forget(slot_);
  slot_ = -1;
  hold_ = Hold::Nothing;
}

bool RemoveIfStill(const std::string& path, uint64_t device, uint64_t inode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device ||
      st.st_ino != inode)
    return false;
  // False also when the unlink itself fails.
  return ::unlink(path.c_str()) == 0;
}

}  // namespace wx
