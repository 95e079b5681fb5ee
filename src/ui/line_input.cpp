/*
 * Runs a modal one-line editor on the console. LineInput reads bytes from the keyboard, changes a
 * string and a 0-based cursor position, and has Field repaint the cells that changed. The initial
 * text starts out selected: the first typed character replaces it, while an extended key or
 * Backspace keeps it for editing. The loop ends on Enter, Tab or Esc.
 */
#include "ui/line_input.h"

#include <algorithm>

namespace wx {

namespace {

constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, CtrlO = 15, CtrlY = 25, Esc = 27;
constexpr uint8_t Home = 71, Left = 75, Right = 77, End = 79, Ins = 82, Del = 83;

// Keys that pass whatever the caller's character set holds, so a set need not list the editing
// keys.
bool AlwaysAccepted(uint8_t ch) {
  switch (ch) {
    case 0:  // the first half of an extended key
    case Backspace:
    case Tab:
    case Enter:
    case CtrlO:
    case CtrlY:
    case Esc:
    case '+':
    case '-':
    case 'H':
    case 'P':
      return true;
    default:
      return false;
  }
}

// Paints the field and converts 0-based text positions to columns; it holds no text, so the caller
// passes the current string to each Draw.
class Field {
 public:
  Field(Console& con, int maxLen, int x, int y, uint8_t back, uint8_t fore, uint8_t fill)
      : con_(con), max_(maxLen), x_(x), y_(y), back_(back), fore_(fore), fill_(fill) {}

  void Colors(uint8_t back, uint8_t fore) {
    con_.SetBackground(back);
    con_.SetForeground(fore);
  }
  void Normal() { Colors(back_, fore_); }
  // Cells from field position `from` (0-based) on: the text from there, then fill up to
  // `width` cells. Written cell by cell so that the field never wraps or scrolls.
  void Draw(const std::string& text, int from, int width) {
    for (int i = from; i < width; ++i) {
      const bool inText = i < static_cast<int>(text.size());
      con_.WriteCharAt(x_ + i, y_,
                       inText ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : fill_);
    }
  }
  // The whole field empty; as wide as what was shown when an over-long text was there.
  void Clear(int shown) { Draw({}, 0, std::max(max_, shown)); }
  void Place(int pos) { con_.GotoXY(x_ + pos, y_); }
  int Max() const { return max_; }

 private:
  Console& con_;
  int max_, x_, y_;
  uint8_t back_, fore_, fill_;
};

}  // namespace

LineInputResult LineInput(Ui& ui, const LineField& where, std::string_view initialIn) {
  Console& con = ui.Con;
  Keyboard& kbd = ui.Kbd;
  const std::string initial = CutText(initialIn);
  // A negative width becomes 0, and no field takes more than MaxText characters.
  const int maxLen = std::clamp(where.Width, 0, static_cast<int>(MaxText));
  const uint8_t back = where.Back, fore = where.Fore;
  const bool upCase = where.UpperCase;
  const CharSet& allowed = where.Allowed;
  Field field(con, maxLen, where.X, where.Y, back, fore, where.Fill);

  bool insert = true;
  con.CursorUnderline();
  bool selected = true;
  uint8_t key = 0;

  field.Normal();
  field.Clear(0);
  field.Colors(fore, back);  // the old text shown selected
  std::string text = initial;
  field.Draw(text, 0, static_cast<int>(text.size()));
  int pos = static_cast<int>(text.size());
  field.Normal();
  field.Place(pos);

  // The initial text may be longer than the field, so clearing and redrawing must cover whichever
  // is wider.
  auto shown = [&] { return std::max(maxLen, static_cast<int>(text.size())); };
  // Repaints the text in the normal colours, which must already be set. Does nothing once the
  // selection is gone.
  auto unselect = [&] {
    if (!selected) return;
    field.Draw(text, 0, static_cast<int>(text.size()));
    selected = false;
  };

  while (key != Enter && key != Esc && key != Tab) {
    bool special = false;
    uint8_t ch;
    for (;;) {
      ch = kbd.ReadChar();
      // Upper-casing comes before the test, so Allowed is asked about the letter that would be
      // stored.
      if (upCase && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
      if (allowed[ch] || AlwaysAccepted(ch)) break;
    }
    key = ch;
    switch (ch) {
      case 0: {
        // special marks a key as dealt with, so that the typing step after the switch does not
        // store it.
        special = true;
        unselect();
        const uint8_t scan = kbd.ReadChar();
        const int len = static_cast<int>(text.size());
        switch (scan) {
          case Home:
            pos = 0;
            break;
          case Left:
            if (pos > 0) --pos;
            break;
          case Right:
            if (pos < len) ++pos;
            break;
          case End:
            pos = len;
            break;
          case Ins:
            insert = !insert;
            if (insert) {
              con.CursorUnderline();
            } else {
              con.CursorBlock();
            }
            break;
          case Del:
            if (pos < len) {
              text.erase(static_cast<size_t>(pos), 1);
              // len is the length before the erase. Deleting at position 1 of "abcd" leaves "acd"
              // and draws cells 1 to 3 as c, d and one fill.
              field.Draw(text, pos, len);  // the text from the cursor on and one fill
            }
            break;
          default:
            break;
        }
        field.Place(pos);
        // Keys that piled up behind an extended key (a held cursor key repeating) are
        // dropped; the last of them still decides whether the input ends.
        while (kbd.KeyPressed()) key = kbd.ReadChar();
        break;
      }
      case Backspace:
        if (pos >= 1) {
          unselect();
          // Measured before the erase, so the redraw also covers the cell the text gives up.
          const int before = shown();
          text.erase(static_cast<size_t>(pos - 1), 1);
          --pos;
          field.Draw(text, pos, before);
          special = true;
        }
        break;
      case Tab:
      case CtrlO:
      case Enter:
        special = true;
        break;
      case CtrlY:
        special = true;
        // shown() measures text, so the cells are cleared before the string is.
        field.Clear(shown());
        text.clear();
        selected = false;
        pos = 0;
        break;
      case Esc:
        special = true;
        text = initial;
        break;
      default:
        break;
    }
    // Backspace at position 0 leaves special false and is kept out here by name. A full field
    // takes no more characters, unless its text is still selected and about to be replaced: with
    // "abc" selected in a field of 3, typing x leaves "x".
    if (!special && ch != Backspace && (static_cast<int>(text.size()) < maxLen || selected)) {
      if (selected) {
        field.Clear(shown());
        text.clear();
        pos = 0;
        selected = false;
      }
      ++pos;
      // Overwriting at the end of the text has nothing to replace, so it appends. Inserting c at
      // position 2 of "abd" makes pos 3, gives "abcd" and redraws cells 2 and 3.
      if (insert || pos > static_cast<int>(text.size())) {
        text.insert(static_cast<size_t>(pos - 1), 1, static_cast<char>(ch));
        field.Draw(text, pos - 1, static_cast<int>(text.size()));
      } else {
        text[static_cast<size_t>(pos - 1)] = static_cast<char>(ch);
        field.Draw(text, pos - 1, pos);
      }
    }
    field.Place(pos);
  }

  con.SetBackground(0);
  // Overwrite mode may have left the block cursor on.
  con.CursorUnderline();
  if (key == Esc) return {initial, InputEnd::Escape};
  return {text, key == Tab ? InputEnd::Tab : InputEnd::Enter};
}

}  // namespace wx
