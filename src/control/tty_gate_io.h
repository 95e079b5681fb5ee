// The start-up gate on the real terminal in plain mode. Where the terminal can tell which
// modifiers are held (the Linux console), the gate asks it and leaves typed keys unread;
// elsewhere a key typed with Shift, Ctrl or Alt counts as a held modifier and is taken,
// and any other key counts as "any other key".
#pragma once

#include <optional>

#include "control/startup_gate.h"
#include "platform/tty_terminal.h"

namespace wx {

class TtyGateIo : public GateIo {
 public:
  explicit TtyGateIo(TtyTerminal& tty) : tty_(tty) {}
  void Write(const std::string& text, int color) override;
  void EndLine() override { tty_.WritePlain("\r\n"); }
  void ToColumn(int col) override { tty_.PlainToColumn(col); }
  void ShowCursor(bool visible) override { tty_.PlainCursor(visible); }
  bool KeyWaiting() override;
  bool ModifierHeld() override;
  void Idle(int maxMs) override;

 private:
  void Take(int waitMs);  // reads one event where keys must be read to be told apart
  bool ConsoleKnowsModifiers() { return tty_.QueryHeldModifiers().has_value(); }

  TtyTerminal& tty_;
  bool ordinaryKey_ = false;
  bool modifiedKey_ = false;
};

}  // namespace wx
