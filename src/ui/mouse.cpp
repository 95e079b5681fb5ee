/*
 * Answers mouse questions from the state the pump keeps. Until MouseReset has found a mouse,
 * status and click calls report no buttons.
 */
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
  const bool unreported = m.Latched[1] || m.Latched[2] || m.Latched[3];
  // With keys queued nothing new is read, so a later click cannot overtake them.
  if (!unreported && pump_.Keys().empty()) pump_.PumpOne();
  auto down = [&](int b) {
    const bool d = m.Held[b] || m.Latched[b];
    // Reporting uses up the latch: a quick click is seen once, a held button on each call.
    m.Latched[b] = false;
    return d;
  };
  r.Left = down(1);
  r.Right = down(2);
  r.Middle = down(3);
  r.Col = m.Col;
  r.Row = m.Row;
  return r;
}

MouseReading Mouse::Where() const {
  MouseReading r;
  r.Col = pump_.Mouse().Col;
  r.Row = pump_.Mouse().Row;
  return r;
}

void Mouse::MouseMoveTo(int col, int row) {
  pump_.Mouse().Col = col;
  pump_.Mouse().Row = row;
}

bool Mouse::WaitButtonRelease(int button) {
  if (!present_ || button < 1 || button > 3) return false;
  MouseState& m = pump_.Mouse();
  if (!m.Held[button] && !m.Latched[button]) return false;
  // Dropped so that this click is not reported again by MouseStatus.
  m.Latched[button] = false;
  while (m.Held[button]) pump_.PumpOne();
  return true;
}

bool Mouse::MouseClicked() {
  if (!present_) return false;
  // Blocks until the first button found down, in the order left, right, middle, is released.
  return WaitButtonRelease(1) || WaitButtonRelease(2) || WaitButtonRelease(3);
}

}  // namespace wx
