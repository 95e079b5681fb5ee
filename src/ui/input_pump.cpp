#include "ui/input_pump.h"

namespace wx {

bool InputPump::PumpOne(int waitMs) {
  InputEvent e;
  if (!con_.Term().ReadEvent(e, 0)) {
    if (waitMs <= 0) return false;
    con_.Flush();
    if (!con_.Term().ReadEvent(e, waitMs)) return false;
  }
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
