#include "editor/save_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/partial_files.h"
#include "support/scratch_file.h"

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

bool WriteAll(int fd, std::string_view data) {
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

int SaveText(const std::string& name, const TextStore& text) {
  // The rows not edited are the file's own bytes: once another program changed the file,
  // they may be partly its new text, and what is saved would be neither.
  if (text.Changed()) return ChangedElsewhere;
  // A link stays a link: the file it leads to is the one replaced.
  char* real = ::realpath(name.c_str(), nullptr);
  if (!real) return errno;
  const std::string file = real;
  std::free(real);
  struct stat old {};
  if (::stat(file.c_str(), &old) != 0) return errno;
  if (!S_ISREG(old.st_mode)) return EINVAL;
  // A file without write permission is read-only, also for the superuser: it is not
  // replaced behind its owner's back.
  if ((old.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) return EACCES;
  const std::string dir = DirectoryOf(file);
  // mkostemp creates with O_EXCL and mode 0600: never a file or link that was there.
  std::string temp = dir + "/." + BaseName(file) + ".XXXXXX";
  // Removed however the save ends, a signal that ends the run included (and none comes
  // between making it and remembering it).
  std::optional<partial_files::HoldEndSignals> hold(std::in_place);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  ScratchFile partial(temp);
  partial.Made(fd);
  hold.reset();
  auto fail = [&](int error) {
    ::close(fd);
    return error;
  };
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root can give the file back to another owner; the permissions are kept all the same.
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  // Small pieces (edited rows, line ends) are gathered; long runs of untouched rows are
  // written straight from the store's buffer.
  constexpr size_t Gather = 1u << 16;
  std::string chunk;
  chunk.reserve(Gather);
  const bool wrote = text.ForEachPiece([&](std::string_view piece) {
    if (chunk.size() + piece.size() <= Gather) {
      chunk += piece;
      return true;
    }
    if (!WriteAll(fd, chunk)) return false;
    chunk.clear();
    if (piece.size() < Gather) {
      chunk += piece;
      return true;
    }
    return WriteAll(fd, piece);
  });
  if (!wrote || !WriteAll(fd, chunk)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) return errno;
  if (text.Changed()) return ChangedElsewhere;
  if (std::rename(temp.c_str(), file.c_str()) != 0) return errno;
  partial.Keep();  // it is the file now
  // The rename itself reaches the disk with the directory.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

}  // namespace wx
