// Takes decoded events from the terminal, one at a time, for the keyboard and the mouse
// services: keys go to the type-ahead buffer, mouse events update the mouse state. A
// button press is latched until the mouse service has reported it, so a click that came
// and went between two polls is still seen, in its order among the keys.
//
// Waiting costs nothing while nothing happens. The routines that wait for the user ask
// again and again whether a key is waiting or a button is down; the first pass that finds
// nothing looks for a few milliseconds, and every further pass in a row (nothing came in
// between) blocks until an event comes or a deadline falls due: a button held (whoever
// watches it repeats on a timer) or a time a caller gave with WakeAt.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/input_event.h"
#include "ui/console.h"

namespace wx {

struct MouseState {
  bool Held[4] = {false, false, false, false};     // by button number 1..3
  bool Latched[4] = {false, false, false, false};  // pressed, not yet reported
  int Col = 0, Row = 0;                            // pointer cell, from 0
};

class InputPump {
 public:
  explicit InputPump(Console& con) : con_(con) {}

  // Reads one event: at once when one is there, otherwise the screen is presented and
  // it waits up to waitMs, or with Idle as described above. Returns whether an event
  // came.
  bool PumpOne(int waitMs = Idle);
  // The next idle wait ends by this time of the clock (NowMs) at the latest: for a
  // routine that watches the clock while it waits for a key. Earlier calls count too;
  // the deadline is forgotten once it has passed.
  void WakeAt(uint64_t atMs);
  // Drops every key and every pending event, and forgets latched presses.
  void Flush();
  // A descriptor that the waits watch beside the terminal (a background child's pipe):
  // when it becomes readable, ready runs (and may draw, or end the watch). One at a
  // time; fd -1 ends it.
  void Watch(int fd, std::function<void()> ready);
  int Watched() const { return watchFd_; }
  // Runs once, the first time a wait finds nothing to read: the screen is then shown
  // (work that can wait until the user sees the menu).
  void WhenWaiting(std::function<void()> once) { whenWaiting_ = std::move(once); }

  std::deque<InputEvent>& Keys() { return keys_; }
  MouseState& Mouse() { return mouse_; }
  Console& Con() { return con_; }

  static constexpr int Idle = -2;
  static constexpr int PollMs = 5;  // the first look, and passes while a button is held

 private:
  int IdleWaitMs();
  // Waits up to waitMs for the terminal or the watched descriptor; reads an event that
  // came into e.
  bool WaitWatching(InputEvent& e, int waitMs);

  Console& con_;
  std::deque<InputEvent> keys_;
  MouseState mouse_;
  bool nothingCame_ = false;  // the last idle pass found nothing
  std::optional<uint64_t> wakeAt_;
  int watchFd_ = -1;
  std::function<void()> watchReady_;
  std::function<void()> whenWaiting_;
};

}  // namespace wx
