// Takes decoded events from the terminal, one at a time, for the keyboard and the mouse
// services: keys go to the type-ahead buffer, mouse events update the mouse state. A
// button press is latched until the mouse service has reported it, so a click that came
// and went between two polls is still seen, in its order among the keys.
#pragma once

#include <deque>

#include "platform/input_event.h"
#include "ui/console.h"

namespace wx {

struct MouseState {
  bool held[4] = {false, false, false, false};     // by button number 1..3
  bool latched[4] = {false, false, false, false};  // pressed, not yet reported
  int col = 0, row = 0;                            // pointer cell, from 0
};

class InputPump {
 public:
  explicit InputPump(Console& con) : con_(con) {}

  // Reads one event: at once when one is there, otherwise the screen is presented and
  // it waits up to waitMs. Returns whether an event came.
  bool PumpOne(int waitMs = kPollMs);
  // Drops every key and every pending event, and forgets latched presses.
  void Flush();

  std::deque<InputEvent>& Keys() { return keys_; }
  MouseState& Mouse() { return mouse_; }
  Console& Con() { return con_; }

  static constexpr int kPollMs = 5;

 private:
  Console& con_;
  std::deque<InputEvent> keys_;
  MouseState mouse_;
};

}  // namespace wx
