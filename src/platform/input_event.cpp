#include "platform/input_event.h"

namespace wx::key {

uint16_t Alt(char letter) {
  // PC scan codes of the letter keys, by row of the keyboard.
  static constexpr const char* Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint16_t First[] = {0x10, 0x1E, 0x2C};
  const char c = static_cast<char>(letter | 0x20);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; Rows[r][i]; ++i)
      if (Rows[r][i] == c) return static_cast<uint16_t>(First[r] + i);
  return 0;
}

}  // namespace wx::key
