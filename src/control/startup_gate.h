// The start-up gate: help switches and bypass words of the command line, the
// configuration load, and the "Press Shift, Ctrl or Alt" prompt with its countdown,
// written as plain lines on the normal screen before the window system starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/settings.h"
#include "platform/clock.h"

namespace wx {

// What the gate needs of the plain screen and the keyboard.
class GateIo {
 public:
  virtual ~GateIo() = default;
  // Writes text; color -1 keeps the current colour, 0-15 sets the foreground first.
  virtual void Write(const std::string& text, int color = -1) = 0;
  virtual void EndLine() = 0;
  virtual void ToColumn(int col) = 0;  // on the current row, 1-based
  virtual void ShowCursor(bool visible) = 0;
  // Whether an ordinary key is waiting; it is left for whoever reads next.
  virtual bool KeyWaiting() = 0;
  // Whether Shift, Ctrl or Alt is held: asked of the kernel where the terminal can tell,
  // otherwise a modified key that was pressed (and is taken).
  virtual bool ModifierHeld() = 0;
  // Waits for input, at most maxMs (the countdown's next change); a terminal that must be
  // asked about held modifiers returns sooner, after a few milliseconds.
  virtual void Idle(int maxMs) = 0;
};

enum class GateOutcome { Start, Quit };

struct GateArgs {
  std::vector<std::string> Args;  // the command line without the program name
  bool Bypass() const;            // KM / KEYMANAGEMENT first, or any second argument
  bool WantsHelp() const;         // no arguments, or one of the exact help switches
};

// Writes the usage text (for the help switches and an empty command line), and last the
// line that names the program directory in use.
void WriteUsage(GateIo& io);

// Runs the gate. loadSettings is called at its place in the sequence (after the help
// check, before the prompt) and may write its own line.
GateOutcome RunStartupGate(const GateArgs& args, Settings& settings, GateIo& io, Clock& clock,
                           const std::function<void()>& loadSettings);

}  // namespace wx
