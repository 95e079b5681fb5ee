/*
 * Opens files for other code, which must close the descriptor it gets; on failure both functions
 * return -1 with errno set. For reading, the type is checked on the open descriptor, so the file
 * tested is the file read. For writing, the name is cleared first and the file must then be new.
 */
#include "support/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wx {

int OpenRegularFile(const std::string& path, bool followLinks) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (!followLinks) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  // close may change errno, so the saved code is put back after it.
  if (error) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int CreateFreshFile(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      return -1;
    }
    // ENOENT is no failure here: the name is already free.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace wx
