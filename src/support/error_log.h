// ERR.LOG, the report written after a fatal run-time error: a greeting, room for the
// user's description, where to send it, the screen as it was, and the error.
#pragma once

#include <string>
#include <vector>

namespace wx {

struct ErrorReportFacts {
  std::string MyName;         // empty: the plain greeting
  std::string ScreenCapture;  // 2000 characters, row after row
  int Number = 0;
  unsigned Segment = 0, Offset = 0;
  // What was being done, and to which file ("Reading /home/joe/pgp/pubring.pgp: No such
  // file or directory"); empty: no line for it.
  std::string Operation;
};

// The report's lines, without line ends.
std::vector<std::string> ErrorLogLines(const ErrorReportFacts& facts);

// The report's text, CR LF after every line.
std::string ErrorLogText(const ErrorReportFacts& facts);

// Writes ERR.LOG (CR LF line ends) in dir, replacing an older one; false on failure.
// The report is written whole into a file of its own beside it first and renamed over
// ERR.LOG only then, so that a full disk leaves neither an empty nor a partial ERR.LOG
// (an older one then stays as it was). A link, anything but a regular file, or another
// user's file of that name is left alone (false).
bool WriteErrorLog(const std::string& dir, const ErrorReportFacts& facts);

// The two halves of that, with only async-signal-safe calls, so that the crash handler
// uses them too. CreateErrorLogFile makes tempPath (dir + "/ERR.LOG." + the process
// ID) anew, mode 0600, never through a link; -1 on failure. PlaceErrorLog syncs and
// closes fd and renames tempPath over path (dir + "/ERR.LOG"); on any failure, and
// when written is false, tempPath is removed and the result is false.
int CreateErrorLogFile(const char* tempPath);
bool PlaceErrorLog(int fd, bool written, const char* tempPath, const char* path);

// tempPath for a report in dir.
std::string ErrorLogTempPath(const std::string& dir);

}  // namespace wx
