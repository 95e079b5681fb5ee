#include "ui/mouse.h"

namespace wx {

bool Mouse::MouseReset() {
  present_ = pump_.Con().Term().MousePresent();
  return present_;
}

MouseReading Mouse::MouseStatus() {
  MouseReading r;
  if (!present_) return r;
  MouseState& m = pump_.Mouse();
  // A press not yet reported is reported before anything newer is read.
  const bool unreported = m.latched[1] || m.latched[2] || m.latched[3];
  if (!unreported && pump_.Keys().empty()) pump_.PumpOne();
  auto down = [&](int b) {
    const bool d = m.held[b] || m.latched[b];
    m.latched[b] = false;
    return d;
  };
  r.left = down(1);
  r.right = down(2);
  r.middle = down(3);
  r.col = m.col;
  r.row = m.row;
  return r;
}

MouseReading Mouse::Where() const {
  MouseReading r;
  r.col = pump_.Mouse().col;
  r.row = pump_.Mouse().row;
  return r;
}

void Mouse::MouseMoveTo(int col, int row) {
  pump_.Mouse().col = col;
  pump_.Mouse().row = row;
}

bool Mouse::WaitButtonRelease(int button) {
  if (!present_ || button < 1 || button > 3) return false;
  MouseState& m = pump_.Mouse();
  if (!m.held[button] && !m.latched[button]) return false;
  m.latched[button] = false;
  while (m.held[button]) pump_.PumpOne();
  return true;
}

bool Mouse::MouseClicked() {
  if (!present_) return false;
  return WaitButtonRelease(1) || WaitButtonRelease(2) || WaitButtonRelease(3);
}

}  // namespace wx
