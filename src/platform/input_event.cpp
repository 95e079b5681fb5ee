#include "platform/input_event.h"

namespace wx::key {

uint16_t Alt(char letter) {
  // PC scan codes of the letter keys, by row of the keyboard.
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint16_t kFirst[] = {0x10, 0x1E, 0x2C};
  const char c = static_cast<char>(letter | 0x20);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == c) return static_cast<uint16_t>(kFirst[r] + i);
  return 0;
}

}  // namespace wx::key
