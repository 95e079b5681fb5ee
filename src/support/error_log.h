// ERR.LOG, the report written after a fatal run-time error: a greeting, room for the
// user's description, where to send it, the screen as it was, and the error.
#pragma once

#include <string>
#include <vector>

namespace wx {

struct ErrorReportFacts {
  std::string myName;         // empty: the plain greeting
  std::string screenCapture;  // 2000 characters, row after row
  int number = 0;
  unsigned segment = 0, offset = 0;
};

// The report's lines, without line ends.
std::vector<std::string> ErrorLogLines(const ErrorReportFacts& facts);

// Writes ERR.LOG (CR LF line ends) in dir, replacing an older one; false on failure,
// which the handler does not report further.
bool WriteErrorLog(const std::string& dir, const ErrorReportFacts& facts);

}  // namespace wx
