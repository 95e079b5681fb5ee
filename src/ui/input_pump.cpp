/*
 * Moves terminal events into the key queue and the mouse state, one event per PumpOne call. An
 * idle call takes its wait from IdleWaitMs, which depends on whether the idle pass before it came
 * back empty, on held buttons and on the WakeAt deadline.
 */
#include "ui/input_pump.h"

#include <algorithm>

namespace wx {

void InputPump::WakeAt(uint64_t atMs) {
  if (!wakeAt_ || atMs < *wakeAt_) wakeAt_ = atMs;
}

int InputPump::IdleWaitMs() {
  if (!nothingCame_) return PollMs;
  for (int b = 1; b <= 3; ++b)
    if (mouse_.Held[b]) return PollMs;
  if (wakeAt_) {
    const uint64_t now = con_.Time().NowMs();
    if (now >= *wakeAt_) {
      wakeAt_.reset();
      return 0;
    }
    // The cap keeps the value within int; a later deadline stays set, and the next idle pass waits
    // again.
    return static_cast<int>(std::min<uint64_t>(*wakeAt_ - now, 24ull * 3600 * 1000));
  }
  return Terminal::Forever;
}

bool InputPump::PumpOne(int waitMs) {
  InputEvent e;
  if (!con_.Term().ReadEvent(e, 0)) {
    if (waitMs == 0) return false;
    const bool idle = waitMs == Idle;
    if (idle) waitMs = IdleWaitMs();
    // The screen is presented before blocking, so the user sees current output while the program
    // sleeps.
    con_.Flush();
    if (waitMs == 0 || !con_.Term().ReadEvent(e, waitMs)) {
      if (idle) nothingCame_ = true;
      return false;
    }
  }
  nothingCame_ = false;
  // Button numbers outside 1 to 3 become 0, and a press leaves slot 0 false.
  const int b = (e.Button >= 1 && e.Button <= 3) ? e.Button : 0;
  switch (e.Kind) {
    case InputEvent::Type::Key:
      if (e.Code != 0) keys_.push_back(e);
      break;
    case InputEvent::Type::MousePress:
      mouse_.Held[b] = mouse_.Latched[b] = b != 0;
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
    case InputEvent::Type::MouseDrag:
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
    case InputEvent::Type::MouseRelease:
      if (b) {
        mouse_.Held[b] = false;
      } else {  // a release that does not say which button releases them all
        for (bool& h : mouse_.Held) h = false;
      }
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
  }
  return true;
}

void InputPump::Flush() {
  keys_.clear();
  con_.Term().DiscardInput();
  // Held is kept, because a button may still be down and its release is yet to come.
  for (bool& l : mouse_.Latched) l = false;
}

}  // namespace wx
