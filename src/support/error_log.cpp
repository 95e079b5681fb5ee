/*
 * Composes the text of ERR.LOG and puts it on disk in two steps, a temporary file beside the
 * target and then a rename. WriteErrorLog runs the whole path, from facts to lines to bytes; the
 * crash code takes the lines in advance and calls just the two file steps from its handler. Those
 * two therefore work on plain C strings and system calls and allocate nothing.
 */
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

// The second capture line is always the 42nd, because the greeting is one line either way and the
// screen takes 25; crash_report.cpp cuts the report at fixed positions that rest on this.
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
  // Exactly 2000 characters from here on, so the last substr, at 24 * 80 = 1920, stays within the
  // string even when the capture is empty.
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

int CreateErrorLogFile(const char* tempPath) {
  // A file of that name can only be left by an earlier run with this process ID.
  struct stat st;
  // lstat looks at a link itself, so a link stays here and O_EXCL below then makes the open fail.
  if (::lstat(tempPath, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    ::unlink(tempPath);
  return ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                0600);
}

bool PlaceErrorLog(int fd, bool written, const char* tempPath, const char* path) {
  bool ok = written && ::fsync(fd) == 0;
  // close stands first in the condition so that fd is closed even when the write or fsync failed.
  ok = ::close(fd) == 0 && ok;
  // Another user's ERR.LOG (in a shared directory such as /tmp), a link or anything but
  // a regular file is not replaced: the report holds the screen, and with it message text.
  struct stat st;
  // With no ERR.LOG there yet, lstat fails and ok stays as it is.
  if (ok && ::lstat(path, &st) == 0)
    ok = S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  ok = ok && ::rename(tempPath, path) == 0;
  if (!ok) ::unlink(tempPath);
  return ok;
}

std::string ErrorLogTempPath(const std::string& dir) {
  // The same directory as ERR.LOG, as rename cannot cross file systems.
  return JoinPath(dir, "ERR.LOG." + std::to_string(::getpid()));
}

bool WriteErrorLog(const std::string& dir, const ErrorReportFacts& facts) {
  const std::string path = JoinPath(dir, "ERR.LOG");
  const std::string temp = ErrorLogTempPath(dir);
  const int fd = CreateErrorLogFile(temp.c_str());
  if (fd < 0) return false;
  const std::string text = ErrorLogText(facts);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Leaves done short of the size, which PlaceErrorLog is then told as a failed write.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return PlaceErrorLog(fd, done == text.size(), temp.c_str(), path.c_str());
}

}  // namespace wx
