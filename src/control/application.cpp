#include "control/application.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/editor_context.h"
#include "control/load_settings.h"
#include "control/menu_actions.h"
#include "control/reload_config.h"
#include "control/run_guard.h"
#include "control/session.h"
#include "control/start_screen.h"
#include "control/startup.h"
#include "control/startup_gate.h"
#include "control/tty_gate_io.h"
#include "message/key_macro.h"
#include "platform/clock.h"
#include "platform/file_lookup.h"
#include "platform/tty_restore.h"
#include "platform/tty_terminal.h"
#include "support/crash_report.h"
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

void RunSession(Session& s) {
  Services& sv = s.services;
  Console& con = sv.ui.con;
  DrawStartScreen(con, sv.ui.colors);
  ApplyExplodeWindows(sv.ui, sv.settings);
  if (!LocatePgp(sv.ui, sv.env, std::getenv("PGPPATH"))) return;
  crash_report::Prepare(sv.env.myName, ErrorLogDirectories(), &con.Screen());
  if (sv.ui.mouse.MouseReset()) con.WriteLine("\xFE Mouse detected");
  sv.ui.mouse.MouseMoveTo(80, 25);
  con.WriteLine("\xFE " + ProcessorName() + " detected");
  const std::string first = UpperCase(s.args[0]);
  if (first == "KM" || first == "KEYMANAGEMENT") {  // the key management menu is the run
    int16_t result = 0;
    RunKeyManagement(s, result);
    return;
  }
  if (!TakeMessageFile(sv.ui, sv.env, s.args[0], CurrentDirectory())) return;
  ExpandKeyMacro(sv.env.messageFile, sv, s.keyring);
  RunSessionMenu(s);
}

// The run itself; the terminal it takes is given back whichever way it ends.
int RunOnTerminal(int argc, char** argv) {
  const GateArgs gateArgs{std::vector<std::string>(argv + 1, argv + argc)};
  Settings settings;
  ColorSet colors;
  SystemClock clock;
  if (gateArgs.WantsHelp()) {
    StdoutGateIo out;
    RunStartupGate(gateArgs, settings, out, clock, nullptr);
    return 0;
  }
  if (const auto problem = CheckInteractiveTerminal()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  TtyTerminal tty;
  tty.DiscardInput();  // keys typed before the start do not count
  const std::vector<std::string> logDirs = ErrorLogDirectories();
  crash_report::Prepare("", logDirs, nullptr);
  tty_restore::SetCrashHook(crash_report::WriteCrashReport);
  std::optional<RunTimeError> error;
  // Every read of the run, the start-up gate's included, ends in the error report.
  const auto guarded = [&error](const std::function<void()>& step) {
    if (!error) error = RunGuarded(step);
  };
  TtyGateIo gateIo(tty);
  const auto load = [&] {
    LoadSettings(settings, colors, ProgramDirectory(), [&](const std::string& line) {
      gateIo.Write(line, -1);
      gateIo.EndLine();
    });
  };
  GateOutcome outcome = GateOutcome::Quit;
  guarded([&] { outcome = RunStartupGate(gateArgs, settings, gateIo, clock, load); });
  tty.PlainResetColors();
  if (outcome == GateOutcome::Quit && !error) return 0;

  tty.EnterFullScreen();
  Console con(tty, clock);
  crash_report::Prepare("", logDirs, &con.Screen());
  InputPump pump(con);
  Keyboard kbd(pump);
  Mouse mouse(pump);
  WindowStack windows(con);
  Ui ui{con, kbd, mouse, windows, colors, {}};
  Session session(ui, settings, gateArgs.args);
  ui.onlineHelp = [&session](const std::string& item) { ShowOnlineHelp(session, item); };
  if (!error) guarded([&] { RunSession(session); });
  const int code = RunExitHandler(ui, session.env.myName, error ? &*error : nullptr, logDirs);
  crash_report::Prepare(session.env.myName, logDirs, nullptr);  // the cells are going
  return code;
}

}  // namespace

int RunWendax(int argc, char** argv) {
  try {
    return RunOnTerminal(argc, argv);
  } catch (const TerminalRefused& e) {
    // The terminal objects are gone and the terminal is as it was; one line tells why, and
    // the exit code is that of a run without a terminal.
    const std::string what = e.what();
    std::fprintf(stderr, "%s%s\n", what.rfind("wendax: ", 0) == 0 ? "" : "wendax: ", what.c_str());
    return 1;
  } catch (...) {
    // Past the session's guard (a terminal object could not be made, or the exit handler
    // failed): the terminal has been given back, and ERR.LOG tells the cause all the same.
    const std::string line =
        ReportWithoutScreen(CurrentExceptionAsRunTimeError(), ErrorLogDirectories());
    std::fprintf(stderr, "%s\n", line.c_str());
    return 0;  // the exit code of every fatal run-time error
  }
}

}  // namespace wx
