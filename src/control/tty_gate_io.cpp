#include "control/tty_gate_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace wx {

void TtyGateIo::Write(const std::string& text, int color) {
  if (color >= 0) tty_.PlainColor(color);
  tty_.WritePlain(text);
}

void TtyGateIo::Take(int waitMs) {
  InputEvent e;
  if (!tty_.ReadEvent(e, waitMs) || e.Kind != InputEvent::Type::Key) return;
  if (e.Shift || e.Ctrl || e.Alt)
    modifiedKey_ = true;
  else
    ordinaryKey_ = true;
}

bool TtyGateIo::KeyWaiting() {
  if (ConsoleKnowsModifiers()) {
    // The key stays in the terminal's buffer for whoever reads next.
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0;
  }
  Take(0);
  return ordinaryKey_;
}

bool TtyGateIo::ModifierHeld() {
  if (const auto held = tty_.QueryHeldModifiers()) return held->Shift || held->Ctrl || held->Alt;
  Take(0);
  return modifiedKey_;
}

void TtyGateIo::Idle(int maxMs) {
  if (ConsoleKnowsModifiers()) {
    // A held modifier sends nothing: the kernel is asked again every 20 ms.
    usleep(static_cast<useconds_t>(std::clamp(maxMs, 1, 20)) * 1000);
    return;
  }
  Take(std::max(maxMs, 1));  // a key, or the countdown's next number
}

}  // namespace wx
