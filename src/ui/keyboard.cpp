/*
 * Turns queued key events into codes for menus and into bytes for character reading. GetKey and
 * ReadChar both draw on ReadKeyCode, which keeps the event in last_, so the modifier tests and
 * LastChar refer to that key.
 */
#include "ui/keyboard.h"

#include "platform/cp437.h"

namespace wx {

bool Keyboard::KeyWaiting() {
  if (pendingScan_ >= 0 || !pump_.Keys().empty()) return true;
  pump_.PumpOne();
  return !pump_.Keys().empty();
}

uint16_t Keyboard::ReadKeyCode() {
  while (pump_.Keys().empty()) {
    pump_.PumpOne();
    // A click during a plain key wait is not a click for whatever polls the mouse next.
    for (bool& l : pump_.Mouse().Latched) l = false;
  }
  last_ = pump_.Keys().front();
  pump_.Keys().pop_front();
  return last_.Code;
}

uint16_t Keyboard::GetKey(bool upperCase) {
  uint16_t code = ReadKeyCode();
  const unsigned high = code >> 8;
  // The character sits in the high byte, so 'a' (0x6100) less 0x2000 gives 'A' (0x4100).
  if (upperCase && high >= 'a' && high <= 'z') code = static_cast<uint16_t>(code - 0x2000);
  if (ShiftDown()) {
    switch (code) {
      // Extended keys have a zero high byte: 0x4B is a scan code, while 0x4B00 would be the letter
      // K.
      case 0x4B: return ShiftLeft;
      case 0x4D: return ShiftRight;
      case 0x48: return ShiftUp;
      case 0x50: return ShiftDownKey;
      case 0x49: return ShiftPgUp;
      case 0x51: return ShiftPgDn;
      case 0x47: return ShiftHome;
      case 0x4F: return ShiftEnd;
      case 0x1B00: return ShiftEsc;
      case 0x0D00: return ShiftEnter;
      case 0x0800: return ShiftBackspace;
      default: break;
    }
  }
  // Reached only when no shifted code matched, so Shift wins over Ctrl for the up and down keys.
  if (CtrlDown()) {
    if (code == 0x48) return CtrlUp;
    if (code == 0x50) return CtrlDownKey;
  }
  return code;
}

bool Keyboard::ShiftDown() {
  const auto held = pump_.Con().Term().QueryHeldModifiers();
  // The terminal may have no answer; then only the modifiers that came with the last key count.
  return last_.Shift || (held && held->Shift);
}

bool Keyboard::CtrlDown() {
  const auto held = pump_.Con().Term().QueryHeldModifiers();
  return last_.Ctrl || (held && held->Ctrl);
}

bool Keyboard::AltDown() {
  const auto held = pump_.Con().Term().QueryHeldModifiers();
  return last_.Alt || (held && held->Alt);
}

void Keyboard::FlushKeyboard() {
  // Otherwise the second half of a key already dropped would come out of the next ReadChar.
  pendingScan_ = -1;
  pump_.Flush();
}

bool Keyboard::KeyPressed() { return KeyWaiting(); }

char32_t Keyboard::LastChar() const {
  if (last_.Code == key::OtherChar) return last_.Unicode;
  if ((last_.Code & 0xFF) != 0 || last_.Code == 0) return 0;
  // A key of a script or a control key carries no Unicode of its own.
  return last_.Unicode != 0 ? last_.Unicode : Cp437ToUnicode(static_cast<uint8_t>(last_.Code >> 8));
}

uint8_t Keyboard::ReadChar() {
  if (pendingScan_ >= 0) {
    const auto scan = static_cast<uint8_t>(pendingScan_);
    pendingScan_ = -1;
    return scan;
  }
  const uint16_t code = ReadKeyCode();
  if ((code & 0xFF) != 0) {
    // Scan code 0x4B comes out as 0 now and as 0x4B from the next call, which reads no new key.
    pendingScan_ = code & 0xFF;
    return 0;
  }
  return static_cast<uint8_t>(code >> 8);
}

}  // namespace wx
