#include "ui/line_input.h"

#include <algorithm>

#include "platform/char_width.h"
#include "platform/cp437.h"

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

int Cells(char32_t ch) { return CharWidth(ShownChar(ch)); }

// The field's cells. Positions in the text are characters; on the screen a double-width
// character takes two cells, so a character's cell is the width of the text before it.
class Field {
 public:
  Field(Console& con, int maxLen, int x, int y, uint8_t back, uint8_t fore, uint8_t fill)
      : con_(con), max_(maxLen), x_(x), y_(y), back_(back), fore_(fore), fill_(fill) {}

  void Colors(uint8_t back, uint8_t fore) {
    con_.SetBackground(back);
    con_.SetForeground(fore);
  }
  void Normal() { Colors(back_, fore_); }
  static int CellOf(const std::u32string& text, int pos) {
    int cells = 0;
    for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i)
      cells += Cells(text[static_cast<size_t>(i)]);
    return cells;
  }
  // Cells from text position `from` (0-based) on: the text from there, then fill up to
  // position `width` (counted as if every character took one cell), and over whatever the
  // text took when it was drawn last. Written cell by cell so that the field never wraps
  // or scrolls.
  void Draw(const std::u32string& text, int from, int width) {
    const int len = static_cast<int>(text.size());
    int cell = CellOf(text, from);
    for (int i = from; i < std::min(width, len); ++i) {
      const char32_t ch = text[static_cast<size_t>(i)];
      if (Cells(ch) == 0) continue;
      cell += std::max(1, con_.WriteUnicodeAt(x_ + cell, y_, ch));
    }
    if (width < len) return;
    const int end = std::max(cell + (width - std::max(from, len)), textEnd_);
    for (; cell < end; ++cell) con_.WriteCharAt(x_ + cell, y_, fill_);
    textEnd_ = CellOf(text, len);
  }
  // The whole field empty; as wide as what was shown when an over-long text was there.
  void Clear(int shown) { Draw({}, 0, std::max(max_, shown)); }
  void Place(const std::u32string& text, int pos) { con_.GotoXY(x_ + CellOf(text, pos), y_); }
  int Max() const { return max_; }

 private:
  Console& con_;
  int max_, x_, y_;
  uint8_t back_, fore_, fill_;
  int textEnd_ = 0;  // the cell after the text as it was drawn last
};

}  // namespace

CharLineResult LineInputChars(Ui& ui, const LineField& where, std::u32string_view initialIn,
                              const CharRule& rule) {
  Console& con = ui.Con;
  Keyboard& kbd = ui.Kbd;
  const std::u32string initial(initialIn.substr(0, MaxText));
  const int maxLen = std::clamp(where.Width, 0, static_cast<int>(MaxText));
  const uint8_t back = where.Back, fore = where.Fore;
  const bool upCase = where.UpperCase;
  Field field(con, maxLen, where.X, where.Y, back, fore, where.Fill);

  bool insert = true;
  con.CursorUnderline();
  bool selected = true;
  uint8_t key = 0;

  field.Normal();
  field.Clear(0);
  field.Colors(fore, back);  // the old text shown selected
  std::u32string text = initial;
  field.Draw(text, 0, static_cast<int>(text.size()));
  int pos = static_cast<int>(text.size());
  field.Normal();
  field.Place(text, pos);

  auto cells = [&] { return Field::CellOf(text, static_cast<int>(text.size())); };
  auto shown = [&] { return std::max(maxLen, cells()); };
  auto unselect = [&] {
    if (!selected) return;
    field.Draw(text, 0, static_cast<int>(text.size()));
    selected = false;
  };

  while (key != Enter && key != Esc && key != Tab) {
    bool special = false;
    uint8_t ch;
    char32_t typed = 0;  // the character to write, for a key that is one
    for (;;) {
      ch = kbd.ReadChar();
      if (ch == 0) {
        if (kbd.LastChar() == 0) break;  // an extended key
        kbd.ReadChar();  // a character without a code page 437 form, in two halves
        typed = kbd.LastChar();
        if (rule.Takes(typed)) {
          ch = 0xFF;  // a character: none of the keys below
          break;
        }
        if (rule.Refused) rule.Refused(typed);
        continue;
      }
      if (upCase && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
      typed = Cp437ToUnicode(ch);
      if (AlwaysAccepted(ch) || rule.Takes(typed)) break;
      if (rule.Refused && ch >= 0x20) rule.Refused(typed);
    }
    key = ch;
    switch (ch) {
      case 0: {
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
              field.Draw(text, pos, len);  // the text from the cursor on and one fill
            }
            break;
          default:
            break;
        }
        field.Place(text, pos);
        // Keys that piled up behind an extended key (a held cursor key repeating) are
        // dropped; the last of them still decides whether the input ends.
        while (kbd.KeyPressed()) key = kbd.ReadChar();
        break;
      }
      case Backspace:
        if (pos >= 1) {
          unselect();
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
    const int need = Cells(typed);
    if (!special && ch != Backspace && (cells() + need <= maxLen || selected)) {
      if (selected) {
        field.Clear(shown());
        text.clear();
        pos = 0;
        selected = false;
      }
      ++pos;
      if (insert || pos > static_cast<int>(text.size())) {
        text.insert(static_cast<size_t>(pos - 1), 1, typed);
        field.Draw(text, pos - 1, static_cast<int>(text.size()));
      } else {
        text[static_cast<size_t>(pos - 1)] = typed;
        field.Draw(text, pos - 1, pos);
      }
    }
    field.Place(text, pos);
  }

  con.SetBackground(0);
  con.CursorUnderline();
  if (key == Esc) return {initial, InputEnd::Escape};
  return {text, key == Tab ? InputEnd::Tab : InputEnd::Enter};
}

LineInputResult LineInput(Ui& ui, const LineField& field, std::string_view initial) {
  std::u32string chars;
  for (unsigned char b : initial.substr(0, MaxText)) chars += Cp437ToUnicode(b);
  const CharSet& allowed = field.Allowed;
  CharRule rule;
  rule.Takes = [&allowed](char32_t ch) {
    const int b = UnicodeToCp437(ch);
    return b >= 0 && allowed[static_cast<size_t>(b)];
  };
  const CharLineResult r = LineInputChars(ui, field, chars, rule);
  std::string text;
  for (char32_t ch : r.Text) text += static_cast<char>(Cp437Shown(ch));
  return {text, r.End};
}

}  // namespace wx
