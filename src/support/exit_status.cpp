#include "support/exit_status.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/locale_text.h"
#include "support/open_file.h"

namespace wx {

std::string RunEndLine(const RunEnd& end) {
  if (end.Reason.empty()) return {};
  // A file name can hold any byte: none of them may reach the terminal as a control
  // (C0, DEL, and C1 as UTF-8 or, in another character set, as a byte).
  const bool utf8 = LocaleIsUtf8();
  std::string line = "wendax: ";
  for (size_t i = 0; i < end.Reason.size(); ++i) {
    const auto c = static_cast<unsigned char>(end.Reason[i]);
    const auto next = i + 1 < end.Reason.size() ? static_cast<unsigned char>(end.Reason[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F || (!utf8 && c >= 0x80 && c < 0xA0)) {
      line += '?';
    } else if (utf8 && c == 0xC2 && next >= 0x80 && next < 0xA0) {
      line += '?';
      ++i;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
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
