#include "ui/input_pump.h"

#include <algorithm>

namespace wx {

void InputPump::WakeAt(uint64_t atMs) {
  if (!wake_at_ || atMs < *wake_at_) wake_at_ = atMs;
}

int InputPump::IdleWaitMs() {
  if (!nothing_came_) return PollMs;
  for (int b = 1; b <= 3; ++b)
    if (mouse_.held[b]) return PollMs;
  if (wake_at_) {
    const uint64_t now = con_.Time().NowMs();
    if (now >= *wake_at_) {
      wake_at_.reset();
      return 0;
    }
    return static_cast<int>(std::min<uint64_t>(*wake_at_ - now, 24ull * 3600 * 1000));
  }
  return Terminal::Forever;
}

bool InputPump::PumpOne(int waitMs) {
  InputEvent e;
  if (!con_.Term().ReadEvent(e, 0)) {
    if (waitMs == 0) return false;
    const bool idle = waitMs == Idle;
    if (idle) waitMs = IdleWaitMs();
    con_.Flush();
    if (waitMs == 0 || !con_.Term().ReadEvent(e, waitMs)) {
      if (idle) nothing_came_ = true;
      return false;
    }
  }
  nothing_came_ = false;
  const int b = (e.button >= 1 && e.button <= 3) ? e.button : 0;
  switch (e.type) {
    case InputEvent::Type::Key:
      if (e.code != 0) keys_.push_back(e);
      break;
    case InputEvent::Type::MousePress:
      mouse_.held[b] = mouse_.latched[b] = b != 0;
      mouse_.col = e.col;
      mouse_.row = e.row;
      break;
    case InputEvent::Type::MouseDrag:
      mouse_.col = e.col;
      mouse_.row = e.row;
      break;
    case InputEvent::Type::MouseRelease:
      if (b) {
        mouse_.held[b] = false;
      } else {  // a release that does not say which button releases them all
        for (bool& h : mouse_.held) h = false;
      }
      mouse_.col = e.col;
      mouse_.row = e.row;
      break;
  }
  return true;
}

void InputPump::Flush() {
  keys_.clear();
  con_.Term().DiscardInput();
  for (bool& l : mouse_.latched) l = false;
}

}  // namespace wx
