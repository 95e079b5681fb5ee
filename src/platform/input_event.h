// One decoded input event from the terminal: a key in the system's key-code convention,
// or a mouse press, drag or release on a cell.
#pragma once

#include <cstdint>

namespace wx {

struct InputEvent {
  enum class Type { Key, MousePress, MouseDrag, MouseRelease };
  Type Kind = Type::Key;
  // Key: a character c gives c * 256 (code page 437), a character that has no code page 437
  // form key::OtherChar, an extended key its PC scan code. 0 for a key the system has no
  // code for (it still reaches a child program).
  uint16_t Code = 0;
  // Key: the character as typed (Unicode), 0 for a non-character key; kept so that keys
  // forwarded to a child program arrive as typed.
  char32_t Unicode = 0;
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  int Button = 0;  // mouse: 1 left, 2 right, 3 middle (0 for a drag with no button known)
  int Col = 0;     // mouse: cell counted from 0
  int Row = 0;

  static InputEvent Key(uint16_t code, bool shift = false, bool ctrl = false, bool alt = false) {
    InputEvent e;
    e.Code = code;
    e.Shift = shift;
    e.Ctrl = ctrl;
    e.Alt = alt;
    return e;
  }
  static InputEvent Mouse(Type type, int button, int col, int row) {
    InputEvent e;
    e.Kind = type;
    e.Button = button;
    e.Col = col;
    e.Row = row;
    return e;
  }
};

// Well-known key codes of the system's convention.
namespace key {
constexpr uint16_t Enter = 0x0D00, Esc = 0x1B00, Backspace = 0x0800, Tab = 0x0900;
constexpr uint16_t Up = 0x48, Down = 0x50, Left = 0x4B, Right = 0x4D, Home = 0x47, End = 0x4F;
constexpr uint16_t PgUp = 0x49, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr uint16_t F1 = 0x3B, F10 = 0x44;
// A typed character without a code page 437 form: the character is the event's Unicode.
// As a scan code it is one no PC key has, so that menus pass over it.
constexpr uint16_t OtherChar = 0xFF;
constexpr uint16_t Char(unsigned char c) { return static_cast<uint16_t>(c << 8); }
constexpr uint16_t Ctrl(char letter) {  // Ctrl-A 0x0100 ... Ctrl-Z 0x1A00
  return static_cast<uint16_t>(((letter | 0x20) - 'a' + 1) << 8);
}
uint16_t Alt(char letter);  // Alt-letter: the letter's PC scan code, 0 for a non-letter
}  // namespace key

}  // namespace wx
