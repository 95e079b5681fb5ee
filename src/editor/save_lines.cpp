#include "editor/save_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace wx {

namespace {

std::string DirectoryOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string BaseName(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int SaveLines(const std::string& name, const EditorLines& lines, const std::string& lineEnd) {
  // A link stays a link: the file it leads to is the one replaced.
  char* real = ::realpath(name.c_str(), nullptr);
  if (!real) return errno;
  const std::string file = real;
  std::free(real);
  struct stat old {};
  if (::stat(file.c_str(), &old) != 0) return errno;
  if (!S_ISREG(old.st_mode)) return EINVAL;
  const std::string dir = DirectoryOf(file);
  // mkostemp creates with O_EXCL and mode 0600: never a file or link that was there.
  std::string temp = dir + "/." + BaseName(file) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root can give the file back to another owner; the permissions are kept all the same.
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  std::string chunk;
  for (const std::string& line : lines) {
    chunk += line;
    chunk += lineEnd;
    if (chunk.size() >= (1u << 16)) {
      if (!WriteAll(fd, chunk)) return fail(errno);
      chunk.clear();
    }
  }
  if (!WriteAll(fd, chunk)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself reaches the disk with the directory.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

}  // namespace wx
