#include "pgprun/program_runner.h"

#include <cerrno>
#include <cstring>

#include "platform/child_launcher.h"
#include "platform/locale_text.h"
#include "support/strings.h"

namespace wx {

namespace {

// The start errors the DOS launcher knew; any other errno is shown as itself.
int LaunchErrorCode(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES: case EPERM: return 5;
    case ENOMEM: return 8;
    case E2BIG: return 10;
    case ENOEXEC: return 11;
    default: return err;
  }
}

void WriteRuler(Console& con) {
  static constexpr uint8_t Ends[3] = {11, 3, 9};
  const std::string dash(1, static_cast<char>(0xC4));
  for (int i = 0; i < 80; ++i) {
    uint8_t color = 9;
    if (i < 3) color = Ends[i];
    if (i >= 77) color = Ends[79 - i];
    con.SetTextAttr(color);
    con.WriteText(dash);
  }
}

}  // namespace

std::string HidePassPhrase(const std::string& line) {
  // The line is read as PGP gets it: words between blanks, double quotes grouping. The
  // word after a "-z" word is the pass phrase, and so is the rest of a word that starts
  // with "-z"; quote characters stay visible so that the line keeps its shape.
  std::string shown = line;
  auto mask = [&shown](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (shown[k] != '"') shown[k] = '.';
  };
  bool nextIsPhrase = false;
  size_t i = 0;
  while (i < shown.size()) {
    while (i < shown.size() && shown[i] == ' ') ++i;
    if (i >= shown.size()) break;
    const size_t start = i;
    bool quoted = false;
    while (i < shown.size() && (quoted || shown[i] != ' ')) {
      if (shown[i] == '"') quoted = !quoted;
      ++i;
    }
    if (nextIsPhrase) {
      mask(start, i);
      nextIsPhrase = false;
    } else if (i - start >= 2 && shown[start] == '-' && (shown[start + 1] | 0x20) == 'z') {
      if (i - start == 2)
        nextIsPhrase = true;
      else
        mask(start + 2, i);
    }
  }
  return shown;
}

std::string DosErrorText(int dosError) {
  switch (dosError) {
    case 2:
      return "DosError: File not found";
    case 3:
      return "DosError: Path not found";
    case 5:
      return "DosError: Access denied";
    case 6:
      return "DosError: Invalid handle";
    case 8:
      return "DosError: Not enough memory";
    case 10:
      return "DosError: Invalid environment";
    case 11:
      return "DosError: Invalid format";
    case 18:
      return "DosError: No more files";
    default:
      return "Unkown error, error code: " + IntToStr(dosError);
  }
}

std::string SignalName(int sig) {
  const char* abbrev = ::sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + IntToStr(sig);
}

std::string EndedBySignalText(const std::string& program, int sig) {
  const size_t slash = program.find_last_of('/');
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  return SystemTextToCp437(name) + " was ended by " + SignalName(sig);
}

int RunProgram(Console& con, const std::string& program, const ChildCommand& command,
               const std::string& title) {
  const uint8_t remembered = con.TextAttr();
  con.ClearRegion();
  con.SetTextAttr(15);
  con.WriteLine(title);
  con.SetTextAttr(7);
  // File names in the line are the system's text: shown in code page 437.
  con.WriteLine("Executing: " + SystemTextToCp437(program + HidePassPhrase(command.Line)));
  WriteRuler(con);
  con.SetTextAttr(7);
  con.Flush();
  ChildOptions options;
  options.TextAttr = 7;
  const ChildResult outcome = RunChild(program, command.Args, con.Screen(), con.Term(), options);
  con.AdoptScreenCursor();
  WriteRuler(con);
  con.SetTextAttr(7);
  con.SetTextAttr(remembered);
  if (outcome.Status == -1) {
    con.WriteLine("\xFE Something went wrong!");
    con.WriteLine("\xFE " + DosErrorText(LaunchErrorCode(outcome.Error)));
  }
  // Its exit code alone (137, say) would read as one of its own errors.
  if (outcome.Signal != 0) con.WriteLine("\xFE " + EndedBySignalText(program, outcome.Signal));
  return outcome.Status;
}

}  // namespace wx
