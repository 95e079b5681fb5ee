#include "control/run_guard.h"

#include "platform/file_lookup.h"
#include "support/end_of_run.h"
#include "support/error_log.h"
#include "support/error_texts.h"

namespace wx {

std::optional<RunTimeError> RunGuarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const EndOfRun&) {  // the user has been told why
  } catch (...) {
    return CurrentExceptionAsRunTimeError();
  }
  return std::nullopt;
}

std::string ReportWithoutScreen(const RunTimeError& error,
                                const std::vector<std::string>& logDirs) {
  ErrorReportFacts facts;
  facts.number = error.Number();
  facts.segment = error.Segment();
  facts.offset = error.Offset();
  facts.operation = error.what();
  std::string where = "no ERR.LOG could be written";
  for (const std::string& dir : logDirs) {
    if (WriteErrorLog(dir, facts)) {
      where = "see " + JoinPath(dir, "ERR.LOG");
      break;
    }
  }
  return "wendax: Runtime error " + std::to_string(error.Number()) + " (" +
         RunTimeErrorText(error.Number()) + "): " + where;
}

}  // namespace wx
