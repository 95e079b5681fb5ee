#include "control/tty_gate_io.h"

#include <poll.h>
#include <unistd.h>

namespace wx {

void TtyGateIo::Write(const std::string& text, int color) {
  if (color >= 0) tty_.PlainColor(color);
  tty_.WritePlain(text);
}

void TtyGateIo::Take(int waitMs) {
  InputEvent e;
  if (!tty_.ReadEvent(e, waitMs) || e.type != InputEvent::Type::Key) return;
  if (e.shift || e.ctrl || e.alt)
    modified_key_ = true;
  else
    ordinary_key_ = true;
}

bool TtyGateIo::KeyWaiting() {
  if (ConsoleKnowsModifiers()) {
    // The key stays in the terminal's buffer for whoever reads next.
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0;
  }
  Take(0);
  return ordinary_key_;
}

bool TtyGateIo::ModifierHeld() {
  if (const auto held = tty_.QueryHeldModifiers()) return held->shift || held->ctrl || held->alt;
  Take(0);
  return modified_key_;
}

void TtyGateIo::Idle() {
  if (ConsoleKnowsModifiers()) {
    usleep(20000);
    return;
  }
  Take(20);
}

}  // namespace wx
