#include "support/exit_status.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/open_file.h"

namespace wx {

std::string RunEndLine(const RunEnd& end) {
  return end.Reason.empty() ? std::string() : "wendax: " + end.Reason;
}

std::string FatalErrorReason(int number, const std::string& logPath) {
  const std::string head = "fatal error " + std::to_string(number);
  return logPath.empty() ? head + ", no ERR.LOG could be written" : head + ", see " + logPath;
}

std::string MessageFileReason(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd >= 0) {
    ::close(fd);
    return path + ": not found";  // it was not there a moment ago
  }
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return path + ": not found";
  if (err == EISDIR || err == ENXIO) return path + ": not a regular file";
  return path + ": " + std::strerror(err);
}

}  // namespace wx
