#include "support/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lookup.h"
#include "support/error_texts.h"
#include "support/strings.h"

namespace wx {

namespace {
const char* const CaptureLine =
    "-------------------------SCREEN CAPTURE----------------------------------------";
// Where reports go: the project, not a person.
const char* const ContactLines[3] = {
    "The Wendax project maintainers",
    "Report it on the Wendax project's issue tracker",
    "Or by netmail to the Wendax support echo",
};
}  // namespace

std::vector<std::string> ErrorLogLines(const ErrorReportFacts& f) {
  std::vector<std::string> lines;
  lines.push_back(f.MyName.empty()
                      ? "It seems that you have found a runtime error!"
                      : "Well, " + f.MyName + ", it seems that you have found a runtime error!");
  lines.push_back("This is not supposed to happen...");
  lines.push_back("");
  lines.push_back("Please give a short description of what you were doing when the error");
  lines.push_back("occurred and how to reproduce the problem:");
  lines.insert(lines.end(), 3, "");
  lines.push_back(std::string(79, '-'));
  lines.push_back("Please send this file to:");
  lines.push_back("");
  for (const char* c : ContactLines) lines.push_back(c);
  lines.push_back("");
  lines.push_back(CaptureLine);
  std::string capture = f.ScreenCapture;
  capture.resize(2000, ' ');
  for (int row = 0; row < 25; ++row) {
    std::string line = capture.substr(static_cast<size_t>(row) * 80, 80);
    for (char& c : line)
      if (c == '\0') c = ' ';
    TrimRightSet(line, Chars(" "));
    lines.push_back(line);
  }
  lines.push_back(CaptureLine);
  lines.push_back("A runtime error " + IntToStr(f.Number) + " occured at $" +
                  HexWord(static_cast<uint16_t>(f.Segment)) + ":" +
                  HexWord(static_cast<uint16_t>(f.Offset)));
  lines.push_back("");
  lines.push_back(" Error: " + RunTimeErrorText(f.Number));
  if (!f.Operation.empty()) lines.push_back(" Operation: " + f.Operation);
  return lines;
}

std::string ErrorLogText(const ErrorReportFacts& facts) {
  std::string text;
  for (const std::string& line : ErrorLogLines(facts)) text += line + "\r\n";
  return text;
}

int OpenErrorLogFile(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  // Another user's ERR.LOG (in a shared directory such as /tmp) is not written into: the
  // report holds the screen, and with it message text.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteErrorLog(const std::string& dir, const ErrorReportFacts& facts) {
  const std::string path = JoinPath(dir, "ERR.LOG");
  const int fd = OpenErrorLogFile(path.c_str());
  if (fd < 0) return false;
  const std::string text = ErrorLogText(facts);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  return closed && done == text.size();
}

}  // namespace wx
