#include "support/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/partial_files.h"

namespace wx {

namespace {

std::string LockPath(const std::string& directory) {
  if (directory.empty()) return DirectoryLockName;
  return directory.back() == '/' ? directory + DirectoryLockName
                                 : directory + "/" + DirectoryLockName;
}

enum class Outcome { Taken, Busy, NoLockFile };

// The lock file is made when missing and removed by whoever lets go of it last; a run
// that took the lock on a file that was removed meanwhile tries again on the new one.
Outcome TakeOne(const std::string& path, int& fd) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EINTR) continue;
    // Another user's lock file: a read-only descriptor locks as well.
    if (fd < 0 && errno == EACCES)
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Outcome::NoLockFile;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      fd = -1;
      return Outcome::NoLockFile;
    }
    int got;
    do {
      got = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (got != 0 && errno == EINTR);
    if (got != 0) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      fd = -1;
      return busy ? Outcome::Busy : Outcome::NoLockFile;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      return Outcome::Taken;
    ::close(fd);  // the file went while we waited for it
    fd = -1;
  }
  return Outcome::Busy;
}

void LetGo(const std::string& path, int fd) {
  struct stat held {}, named {};
  // Still the lock's file, and this run's to remove: the next run makes it anew.
  if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino && held.st_uid == ::geteuid() &&
      held.st_size == 0)
    ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

DirectoryLock::DirectoryLock(const std::vector<std::string>& directories) {
  for (const std::string& dir : directories) {
    Lock lock;
    lock.Path = LockPath(dir);
    struct stat st {};
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) == 0) {
      lock.Device = st.st_dev;
      lock.Inode = st.st_ino;
      const bool seen = std::any_of(locks_.begin(), locks_.end(), [&st](const Lock& l) {
        return l.Device == st.st_dev && l.Inode == st.st_ino;
      });
      if (seen) continue;
    }
    locks_.push_back(std::move(lock));
  }
  std::sort(locks_.begin(), locks_.end(), [](const Lock& a, const Lock& b) {
    return std::tie(a.Device, a.Inode, a.Path) < std::tie(b.Device, b.Inode, b.Path);
  });
}

bool DirectoryLock::TryTake() {
  if (held_) return true;
  partial_files::HoldEndSignals hold;  // each lock file is remembered once it is there
  for (Lock& lock : locks_) {
    if (TakeOne(lock.Path, lock.Fd) == Outcome::Busy) {
      Release();
      return false;
    }
    struct stat st {};
    // A run ended by a signal takes its lock file with it.
    if (lock.Fd >= 0 && ::fstat(lock.Fd, &st) == 0)
      lock.Slot = partial_files::RememberLock(lock.Path, st.st_dev, st.st_ino);
  }
  held_ = true;
  return true;
}

void DirectoryLock::Release() {
  // The other order: a lock file goes only once nothing after it is held.
  for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) {
    partial_files::Forget(lock->Slot);
    lock->Slot = -1;
    if (lock->Fd >= 0) LetGo(lock->Path, lock->Fd);
    lock->Fd = -1;
  }
  held_ = false;
}

bool IsLeftScratchFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 07777) == 0600 && st.st_nlink == 1;
}

}  // namespace wx
