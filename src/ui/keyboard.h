// The keyboard service: the type-ahead buffer, key codes in the system's convention
// (a character c gives c * 256, an extended key its scan code), GetKey for menus and
// lists, and the modifier state.
#pragma once

#include <cstdint>

#include "ui/input_pump.h"

namespace wx {

class Keyboard {
 public:
  explicit Keyboard(InputPump& pump) : pump_(pump) {}

  // Whether a key is waiting. With the buffer empty it looks for input: a few ms the first
  // time after an event, and until the next event when it looked in vain just before, so
  // that a loop asking again and again sleeps (InputPump).
  bool KeyWaiting();
  uint16_t ReadKeyCode();    // waits for the next key
  uint16_t GetKey(bool upperCase);
  bool ShiftDown();
  bool CtrlDown();
  bool AltDown();
  void FlushKeyboard();
  // The input the keys come from (a watch on a child's pipe is set there).
  InputPump& Pump() { return pump_; }

  // The next wait for a key ends by this time of the clock at the latest (InputPump).
  void WakeAt(uint64_t atMs) { pump_.WakeAt(atMs); }

  // Character reading: an extended key arrives as 0 and then its scan code (a character
  // without a code page 437 form as 0 and key::OtherChar).
  bool KeyPressed();
  uint8_t ReadChar();
  // The character of the key read last, as Unicode; 0 for a key that is no character.
  char32_t LastChar() const;

  // The shifted and control codes GetKey produces.
  static constexpr uint16_t ShiftLeft = 0xF001, ShiftRight = 0xF002, ShiftUp = 0xF003,
                            ShiftDownKey = 0xF004, ShiftPgUp = 0xF005, ShiftPgDn = 0xF006,
                            ShiftHome = 0xF007, ShiftEnd = 0xF008, ShiftEsc = 0xF009,
                            ShiftEnter = 0xF00A, ShiftBackspace = 0xF00B, CtrlUp = 0xF00C,
                            CtrlDownKey = 0xF00D;

 private:
  InputPump& pump_;
  InputEvent last_;       // the key read last: its modifiers are the ones "held"
  int pendingScan_ = -1;  // ReadChar's second half of an extended key
};

}  // namespace wx
