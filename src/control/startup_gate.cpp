/*
 * Decides from the command line, or failing that from a prompt, whether the program starts. Help
 * is settled first and quits before the settings are loaded; a bypass skips the prompt but not the
 * load. The prompt takes its waiting time from settings.Delay, where zero means a single look at
 * the modifiers and any other value a countdown. Screen, keyboard and time are reached through
 * GateIo and Clock, so nothing here depends on a particular terminal.
 */
#include "control/startup_gate.h"

#include "control/countdown_timer.h"
#include "platform/file_lookup.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr int LightGrey = 7, LightBlue = 9, LightCyan = 11, Yellow = 14, White = 15;
}  // namespace

bool GateArgs::WantsHelp() const {
  if (Args.empty()) return true;
  for (const char* h : {"?", "-?", "/?", "-h", "/h", "-H", "/H"})
    if (Args[0] == h) return true;
  return false;
}

bool GateArgs::Bypass() const {
  if (!Args.empty()) {
    // The first word is compared in upper case, so "km" works too, unlike the help switches, which
    // must match exactly.
    const std::string first = UpperCase(Args[0]);
    if (first == "KM" || first == "KEYMANAGEMENT") return true;
  }
  // Any second argument bypasses, FORCEMENU or not.
  return Args.size() >= 2 && !Args[1].empty();
}

void WriteUsage(GateIo& io) {
  static const char* const usage[] = {
      "Wendax, a front-end for PGP that works on one mail message at a time.",
      "",
      "Usage:  wendax MESSAGEFILE [FORCEMENU]   work on a message",
      "        wendax KM                        key management only",
      "        wendax -h                        this text",
      "        wendax --version                 the version",
      "",
      "Without FORCEMENU, hold Shift, Ctrl or Alt (or press a key with one of them)",
      "when asked, to start; DELAY in WENDAX.CFG gives you time for it.",
  };
  for (const char* line : usage) {
    io.Write(line);
    io.EndLine();
  }
  // Where WENDAX.CFG is read and GROUPS.DAT written; an installed program's directory
  // under ~/.config is made only when something is first written there.
  const std::string dir = ProgramDirectory();
  std::string where = "Program directory: ";
  where += dir;
  if (!FileExists(dir)) where += " (not made yet)";
  io.Write(where);
  io.EndLine();
}

GateOutcome RunStartupGate(const GateArgs& args, Settings& settings, GateIo& io, Clock& clock,
                           const std::function<void()>& loadSettings) {
  if (args.WantsHelp()) {
    WriteUsage(io);
    io.EndLine();
    return GateOutcome::Quit;
  }
  const bool bypass = args.Bypass();
  // The load has to come before settings.Delay is read further down, so that a delay set by the
  // callback counts for this run.
  if (loadSettings) loadSettings();
  if (bypass) return GateOutcome::Start;

  io.Write("Press ");
  io.Write("Shift", LightCyan);
  io.Write(", ", LightGrey);
  io.Write("Ctrl", LightCyan);
  io.Write(" or ", LightGrey);
  io.Write("Alt", LightCyan);
  io.Write(" to start ", LightGrey);
  io.Write("Wendax", LightBlue);
  io.Write(", any other key to quit.", LightGrey);
  io.EndLine();
  io.Write("Wendax: ", LightGrey);

  if (settings.Delay == 0) {
    if (io.ModifierHeld()) {
      io.Write("Starting...");
      io.EndLine();
      return GateOutcome::Start;
    }
    io.Write("Quitting...");
    io.EndLine();
    return GateOutcome::Quit;
  }

  io.ShowCursor(false);
  CountdownTimer timer;
  StartTimer(clock, timer, settings.Delay);
  // Signed and wider than the uint32_t count, so -1 differs from every possible value and the
  // first pass writes the number.
  int64_t shown = -1;  // the count on the screen; it is written again only when it changes
  for (;;) {
    const uint32_t remaining = RemainingSeconds(clock, timer);
    if (remaining != shown) {
      io.Write('(' + IntToStr(static_cast<int32_t>(remaining)) + ")", Yellow);
      // Empty text with a colour only switches the colour, so the closing word appears in white.
      io.Write("", White);
      // "Wendax: " fills columns 1 to 8; going back to 9 lets the next count or the closing word
      // overwrite this one.
      io.ToColumn(9);
      shown = remaining;
    }
    if (io.ModifierHeld()) {
      io.ShowCursor(true);
      io.Write("Starting...");
      io.EndLine();
      break;
    }
    if (TimerExpired(clock, timer) || io.KeyWaiting()) break;
    // Sleeping no longer than to the next change of second keeps the count on time without a busy
    // loop.
    io.Idle(static_cast<int>(MsUntilNextSecond(clock, timer)));
  }
  io.ShowCursor(true);
  if (TimerExpired(clock, timer) || io.KeyWaiting()) {
    io.Write("Quitting...");
    io.EndLine();
    return GateOutcome::Quit;
  }
  return GateOutcome::Start;
}

}  // namespace wx
