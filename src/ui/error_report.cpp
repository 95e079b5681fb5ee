#include "ui/error_report.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/file_lookup.h"
#include "support/error_log.h"
#include "ui/message_box.h"

namespace wx {

namespace {
constexpr size_t BoxRoom = ScreenCols - 5;  // what the message box shows of a text
const char Beng[] = "BENG! A Runtime Error occured. ";
}  // namespace

std::vector<std::string> ErrorLogDirectories() {
  std::vector<std::string> dirs;
  char buf[4096];
  dirs.push_back(getcwd(buf, sizeof buf) ? std::string(buf) : std::string("."));
  const std::string program = ProgramDirectory();
  if (!program.empty()) dirs.push_back(program);
  const char* tmp = std::getenv("TMPDIR");
  dirs.push_back(tmp && *tmp == '/' ? tmp : "/tmp");
  return dirs;
}

std::string ErrorBoxText(const std::string& path, const std::string& currentDir) {
  if (path.empty()) return std::string(Beng) + "No ERR.LOG could be written";
  std::string where = path == JoinPath(currentDir, "ERR.LOG") ? "ERR.LOG" : path;
  const size_t room = BoxRoom - (sizeof Beng - 1) - (sizeof "Please see " - 1);
  // A long path keeps its end, where the file's name is.
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return std::string(Beng) + "Please see " + where;
}

RunEnd RunExitHandler(Ui& ui, const std::string& myName, const RunTimeError* error,
                      const std::vector<std::string>& logDirs) {
  RunEnd end;
  // The capture comes first: it holds the screen as it was when the error happened. An
  // operation that cleared the screen for PGP and failed before PGP wrote anything (its
  // WorkFile refused by a full or read-only directory) left it blank: the capture is
  // then the screen it was started from, which it saved.
  std::string capture = ui.Con.ScreenText();
  if (capture.find_first_not_of(std::string(" \0", 2)) == std::string::npos) {
    const std::string saved = ui.Con.SavedScreenText();
    if (!saved.empty()) capture = saved;
  }
  if (error) {
    ErrorReportFacts facts;
    facts.MyName = myName;
    facts.ScreenCapture = capture;
    facts.Number = error->Number();
    facts.Segment = error->Segment();
    facts.Offset = error->Offset();
    facts.Operation = error->what();
    std::string written;
    for (const std::string& dir : logDirs) {
      if (WriteErrorLog(dir, facts)) {
        written = JoinPath(dir, "ERR.LOG");
        break;
      }
    }
    MessageBox(ui, ErrorBoxText(written, logDirs.empty() ? "" : logDirs[0]), 0);
    end = {exit_status::FatalError, FatalErrorReason(error->Number(), written)};
  }
  ui.Con.CursorOn();
  ui.Con.SetRegion(1, 1, ScreenCols, ScreenRows);
  ui.Con.ClearRegion();
  ui.Con.Flush();
  return end;
}

}  // namespace wx
