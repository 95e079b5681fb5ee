// The one-line input field of the message editor and the group name prompt: the old text
// shown selected, insert and overwrite modes, a caller-given character set, Enter, Tab or
// Esc to end (Esc keeps the old text).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/strings.h"
#include "ui/ui.h"

namespace wx {

// Where the field is and what it takes. It starts at (X, Y) of the current region and is
// Width cells wide, its empty part shown with Fill; Back is the background (0-7), Fore the
// text colour. Letters are upper-cased with UpperCase; other characters than Allowed (and
// the editing keys) are not taken.
struct LineField {
  int X = 1;
  int Y = 1;
  int Width = 0;
  uint8_t Back = 0;
  uint8_t Fore = 7;
  uint8_t Fill = ' ';
  bool UpperCase = false;
  CharSet Allowed;
};

// How the input ended: Enter, Tab, or Esc (which gives back the old text).
enum class InputEnd { Enter, Tab, Escape };

struct LineInputResult {
  std::string Text;
  InputEnd End = InputEnd::Enter;
};

// The text typed into the field, starting from initial (shown selected). Code page 437:
// characters without a code page 437 form are not taken.
LineInputResult LineInput(Ui& ui, const LineField& field, std::string_view initial);

// The same on Unicode text (a message's line in its own character set): a typed character
// that Takes refuses is not written, and Refused is told of it; field.Allowed is not
// used. A double-width character takes two cells of the field; Width counts cells.
struct CharRule {
  std::function<bool(char32_t)> Takes;
  std::function<void(char32_t)> Refused;
};
struct CharLineResult {
  std::u32string Text;
  InputEnd End = InputEnd::Enter;
};
CharLineResult LineInputChars(Ui& ui, const LineField& field, std::u32string_view initial,
                              const CharRule& rule);

}  // namespace wx
