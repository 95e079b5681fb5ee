/*
 * Turns whatever a step throws into either a planned end of the run or a run-time error to report,
 * and words that report when there is no screen.
 */
#include "control/run_guard.h"

#include "platform/file_lookup.h"
#include "platform/terminal.h"
#include "support/end_of_run.h"
#include "support/error_log.h"
#include "support/error_texts.h"

namespace wx {

// On a normal return *end is left untouched, so a caller can tell the two nullopt cases apart only
// by what it put there before.
std::optional<RunTimeError> RunGuarded(const std::function<void()>& step, RunEnd* end) {
  try {
    step();
  } catch (const EndOfRun& e) {  // the user has been told why
    if (end) *end = {e.Status, e.Reason};
  } catch (const SizeNoticeLeft& left) {
    if (end) *end = SizeNoticeEnd(left.Cols, left.Rows);
  } catch (...) {
    // Takes no argument, so it must be called inside the handler, while the exception is still
    // current.
    return CurrentExceptionAsRunTimeError();
  }
  return std::nullopt;
}

std::string ReportWithoutScreen(const RunTimeError& error,
                                const std::vector<std::string>& logDirs) {
  ErrorReportFacts facts;
  facts.Number = error.Number();
  facts.Segment = error.Segment();
  facts.Offset = error.Offset();
  facts.Operation = error.what();
  std::string written;
  // When no directory takes the log, written stays empty.
  for (const std::string& dir : logDirs) {
    if (WriteErrorLog(dir, facts)) {
      written = JoinPath(dir, "ERR.LOG");
      break;
    }
  }
  return RunEndLine({exit_status::FatalError, FatalErrorReason(error.Number(), written)});
}

RunEnd SizeNoticeEnd(int cols, int rows) {
  return {exit_status::TerminalTooSmall, "the terminal is " + std::to_string(cols) + " x " +
                                             std::to_string(rows) + "; Wendax needs at least 80 x 24"};
}

}  // namespace wx
