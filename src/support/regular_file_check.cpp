/*
 * Opens the path, asks fstat about the descriptor and closes it again; a failed open or fstat
 * counts as not regular.
 */
#include "support/regular_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {

bool IsRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace wx
