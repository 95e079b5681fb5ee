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
// A link or anything but a regular file of that name is left alone (false).
bool WriteErrorLog(const std::string& dir, const ErrorReportFacts& facts);

// Opens dir/ERR.LOG for a new report: created with mode 0600, or an older regular file
// truncated (only one of this user's); never through a link, never a device or FIFO.
// -1 on failure. Only async-signal-safe calls, so the crash handler uses it too (path is
// dir + "/ERR.LOG").
int OpenErrorLogFile(const char* path);

}  // namespace wx
