/*
 * Runs an external program on the console's screen between two coloured rulers, with the pass
 * phrase masked in the command shown. RunProgram returns the child's status; when that is -1 it
 * also prints the start error, turned from an errno into a DOS code and then into text.
 */
#include "message/program_runner.h"

#include <cerrno>

#include "platform/child_launcher.h"
#include "support/strings.h"

namespace wx {

namespace {

// The start errors the DOS launcher knew; any other errno is shown as itself.
int LaunchErrorCode(int err) {
  // ENOENT, for example, becomes 2, which DosErrorText shows as "File not found".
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
  static constexpr uint8_t kEnds[3] = {11, 3, 9};
  const std::string dash(1, static_cast<char>(0xC4));
  for (int i = 0; i < 80; ++i) {
    uint8_t color = 9;
    if (i < 3) color = kEnds[i];
    // Mirrors the left end: columns 77, 78 and 79 take 9, 3 and 11, where columns 0, 1 and 2 took
    // 11, 3 and 9.
    if (i >= 77) color = kEnds[79 - i];
    con.SetTextAttr(color);
    con.WriteText(dash);
  }
}

}  // namespace

// Puts a dot over each character of the -Z argument, in either case of the letter. A quoted phrase
// is masked up to its closing quote, spaces included: -z "my key" x is shown as -z "......" x. An
// unquoted one ends at the next space, so -zabc x becomes -z... x.
std::string HidePassPhrase(const std::string& line) {
  const size_t z = UpperCase(line).find("-Z");
  if (z == std::string::npos) return line;
  std::string shown = line;
  size_t i = z + 2;
  while (i < shown.size() && shown[i] == ' ') ++i;
  size_t end;
  if (i < shown.size() && shown[i] == '"') {
    ++i;
    end = shown.find('"', i);
    // Without a closing quote, everything to the end of the line is masked.
    if (end == std::string::npos) end = shown.size();
  } else {
    end = shown.find(' ', i);
    if (end == std::string::npos) end = shown.size();
  }
  for (size_t k = i; k < end; ++k) shown[k] = '.';
  return shown;
}

std::string DosErrorText(int dosError) {
  switch (dosError) {
    case 2: return "DosError: File not found";
    case 3: return "DosError: Path not found";
    case 5: return "DosError: Access denied";
    case 6: return "DosError: Invalid handle";
    case 8: return "DosError: Not enough memory";
    case 10: return "DosError: Invalid environment";
    case 11: return "DosError: Invalid format";
    case 18: return "DosError: No more files";
    default: return "Unkown error, error code: " + IntToStr(dosError);
  }
}

int RunProgram(Console& con, const std::string& program, const ChildCommand& command,
               const std::string& title) {
  const uint8_t remembered = con.TextAttr();
  con.ClearRegion();
  con.SetTextAttr(15);
  con.WriteLine(title);
  con.SetTextAttr(7);
  // The masking touches only this displayed copy; the child is started from command.args.
  con.WriteLine("Executing: " + program + HidePassPhrase(command.line));
  WriteRuler(con);
  con.SetTextAttr(7);
  con.Flush();
  ChildOptions options;
  options.textAttr = 7;
  const ChildResult outcome = RunChild(program, command.args, con.Screen(), con.Term(), options);
  con.AdoptScreenCursor();
  WriteRuler(con);
  con.SetTextAttr(7);
  con.SetTextAttr(remembered);
  // Here error holds the errno of the failed start. The message comes after the caller's colour is
  // restored, so it is written in that colour.
  if (outcome.status == -1) {
    con.WriteLine("\xFE Something went wrong!");
    con.WriteLine("\xFE " + DosErrorText(LaunchErrorCode(outcome.error)));
  }
  return outcome.status;
}

}  // namespace wx
