#include "control/application.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/addressee_line.h"
#include "control/editor_context.h"
#include "control/load_settings.h"
#include "control/menu_actions.h"
#include "control/reload_config.h"
#include "control/run_guard.h"
#include "control/session.h"
#include "control/signature_line.h"
#include "control/start_screen.h"
#include "control/startup.h"
#include "control/startup_gate.h"
#include "control/tty_gate_io.h"
#include "message/key_macro.h"
#include "message/left_work_files.h"
#include "platform/clock.h"
#include "platform/file_lookup.h"
#include "platform/locale_text.h"
#include "platform/terminal_caps.h"
#include "platform/tty_restore.h"
#include "platform/tty_terminal.h"
#include "support/crash_report.h"
#include "support/end_of_run.h"
#include "support/exit_status.h"
#include "ui/error_report.h"
#include "support/processor.h"
#include "support/strings.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/ui.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

// The usage text goes to standard output as plain lines, terminal or not.
class StdoutGateIo : public GateIo {
 public:
  void Write(const std::string& text, int) override { std::fputs(text.c_str(), stdout); }
  void EndLine() override { std::fputs("\n", stdout); }
  void ToColumn(int) override {}
  void ShowCursor(bool) override {}
  bool KeyWaiting() override { return false; }
  bool ModifierHeld() override { return false; }
  void Idle(int) override {}
};

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string(".");
}

// startLines: what the start-up had to say before the screen was there (WENDAX.CFG not
// found), written as the first lines of the start screen.
void RunSession(Session& s, const std::vector<std::string>& startLines) {
  Services& sv = s.Services;
  Console& con = sv.Ui.Con;
  DrawStartScreen(con, sv.Ui.Colors);
  for (const std::string& line : startLines) con.WriteLine(line);
  ApplyExplodeWindows(sv.Ui, sv.Settings);
  const PgpPlaces places = CurrentPgpPlaces();
  if (!LocatePgp(sv.Ui, sv.Env, places)) throw EndOfRun{exit_status::NoPgp, NoPgpReason(places)};
  crash_report::Prepare(sv.Env.MyName, ErrorLogDirectories(), &con.Screen());
  if (sv.Ui.Mouse.MouseReset()) con.WriteLine("\xFE Mouse detected");
  sv.Ui.Mouse.MouseMoveTo(80, 25);
  con.WriteLine("\xFE " + ProcessorName() + " detected");
  const std::string first = UpperCase(s.Args[0]);
  if (first == "KM" || first == "KEYMANAGEMENT") {  // the key management menu is the run
    RemoveLeftWorkFiles(sv.Env.WorkDir, "");
    RunKeyManagement(s);
    return;
  }
  if (!TakeMessageFile(sv.Ui, sv.Env, s.Args[0], CurrentDirectory()))
    throw EndOfRun{exit_status::MessageNotFound, MessageFileReason(sv.Env.MessageFile)};
  RemoveLeftWorkFiles(sv.Env.WorkDir, sv.Env.MessageFile);
  ShowMessageCharset(sv.Ui, sv.Env.MessageFile, sv.Settings.DefaultChrs);
  ExpandKeyMacro(sv.Env.MessageFile, sv.Ui, sv.Settings, sv.Env, s.Keyring);
  if (sv.Settings.AddresseeKey) WriteAddresseeLine(con, sv.Env.MessageFile);
  // The signature's line comes when its check is done; the menu does not wait for it.
  SignatureLine signatureLine(sv);
  signatureLine.Start();
  s.Signature = &signatureLine;
  RunSessionMenu(s);
  s.Signature = nullptr;
}

// The run itself; the terminal it takes is given back whichever way it ends, before the
// caller writes the line that says why it ended.
RunEnd RunOnTerminal(const std::vector<std::string>& args) {
  const GateArgs gateArgs{args};
  Settings settings;
  ColorSet colors;
  SystemClock clock;
  if (gateArgs.WantsHelp()) {
    StdoutGateIo out;
    RunStartupGate(gateArgs, settings, out, clock, nullptr);
    return {};
  }
  if (const auto problem = CheckInteractiveTerminal()) return {exit_status::NoTerminal, *problem};
  const TerminalCaps caps = TerminalCapsFromEnvironment();
  if (const auto problem = UnusableTerminalReason(caps)) return {exit_status::NoTerminal, *problem};
  TtyTerminal tty(caps);
  tty.DiscardInput();  // keys typed before the start do not count
  const std::vector<std::string> logDirs = ErrorLogDirectories();
  crash_report::Prepare("", logDirs, nullptr);
  tty_restore::SetCrashHook(crash_report::WriteCrashReport);
  tty_restore::SetEndName("wendax");
  std::optional<RunTimeError> error;
  RunEnd end;
  // Every read of the run, the start-up gate's included, ends in the error report.
  const auto guarded = [&error, &end](const std::function<void()>& step) {
    if (!error) error = RunGuarded(step, &end);
  };
  // What loading WENDAX.CFG has to say goes onto the start screen, not into the shell.
  std::vector<std::string> startLines;
  const auto load = [&] {
    LoadSettings(settings, colors, ProgramDirectory(),
                 [&](const std::string& line) { startLines.push_back(line); });
    if (tty.Monochrome()) colors = MonochromeColors();
  };
  TtyGateIo gateIo(tty);
  GateOutcome outcome = GateOutcome::Quit;
  guarded([&] { outcome = RunStartupGate(gateArgs, settings, gateIo, clock, load); });
  tty.PlainResetColors();
  if (outcome == GateOutcome::Quit && !error) return end;

  tty.EnterFullScreen();
  Console con(tty, clock);
  crash_report::Prepare("", logDirs, &con.Screen());
  InputPump pump(con);
  Keyboard kbd(pump);
  Mouse mouse(pump);
  WindowStack windows(con);
  Ui ui{con, kbd, mouse, windows, colors, {}};
  Session session(ui, settings, gateArgs.Args);
  ui.OnlineHelp = [&session](const std::string& item) { ShowOnlineHelp(session, item); };
  if (!error) guarded([&] { RunSession(session, startLines); });
  try {
    const RunEnd handled = RunExitHandler(ui, session.Env.MyName, error ? &*error : nullptr, logDirs);
    if (error) end = handled;
  } catch (const SizeNoticeLeft& left) {  // the error box was not waited for
    end = error ? RunEnd{exit_status::FatalError, "fatal error " + std::to_string(error->Number())}
                : SizeNoticeEnd(left.Cols, left.Rows);
  }
  crash_report::Prepare(session.Env.MyName, logDirs, nullptr);  // the cells are going
  return end;
}

void WriteVersion() {
  std::printf("wendax %s\n", WX_VERSION);
}

}  // namespace

int RunWendax(int argc, char** argv) {
  UseLocaleCharset();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The long options of every Linux program, beside the switches of the usage text.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--version") {
      WriteVersion();
    } else {
      StdoutGateIo out;
      WriteUsage(out);
    }
    return exit_status::Done;
  }
  RunEnd end;
  try {
    end = RunOnTerminal(args);
  } catch (const TerminalRefused& e) {
    // The terminal objects are gone and the terminal is as it was.
    const std::string what = e.what();
    end = {exit_status::NoTerminal, what.rfind("wendax: ", 0) == 0 ? what.substr(8) : what};
  } catch (...) {
    // Past the session's guard (a terminal object could not be made, or the exit handler
    // failed): the terminal has been given back, and ERR.LOG tells the cause all the same.
    const std::string line =
        ReportWithoutScreen(CurrentExceptionAsRunTimeError(), ErrorLogDirectories());
    std::fprintf(stderr, "%s\n", line.c_str());
    return exit_status::FatalError;
  }
  // The terminal is back in the shell's hands: the one line that says why the run ended.
  if (const std::string line = RunEndLine(end); !line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  return end.Status;
}

}  // namespace wx
