#include "ui/console.h"

#include "platform/char_width.h"
#include "platform/cp437.h"

namespace wx {

Console::Console(Terminal& term, Clock& clock) : term_(term), clock_(clock) { SyncCursor(); }

Console::~Console() = default;

// A refused rectangle leaves both region and cursor as they were.
bool Console::SetRegion(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || x1 > x2 || x2 > ScreenCols || y1 < 1 || y1 > y2 || y2 > ScreenRows) return false;
  region_ = {x1, y1, x2, y2};
  cx_ = cy_ = 1;
  SyncCursor();
  return true;
}

void Console::SetRegionRaw(const Region& region, int cursorX, int cursorY) {
  region_ = region;
  cx_ = cursorX;
  cy_ = cursorY;
  SyncCursor();
}

void Console::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > region_.Width() || y > region_.Height()) return;
  cx_ = x;
  cy_ = y;
  SyncCursor();
}

// The inverse of SyncCursor: with Left = 10, screen column 12 becomes 3. A cursor outside the
// region goes to its top left corner.
void Console::AdoptScreenCursor() {
  cx_ = screen_.Cursor.Col - region_.Left + 1;
  cy_ = screen_.Cursor.Row - region_.Top + 1;
  if (cx_ < 1 || cy_ < 1 || cx_ > region_.Width() || cy_ > region_.Height()) {
    cx_ = cy_ = 1;
  }
  SyncCursor();
}

void Console::SetForeground(uint8_t color) {
  // Bits 4 to 6, the background, survive: colour 30 on 0x17 gives 0x10 | 0x0E | 0x80 = 0x9E.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (color & 15) | (color >= 16 ? 0x80 : 0));
}

void Console::SetBackground(uint8_t color) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 7) << 4));
}

void Console::SyncCursor() {
  screen_.Cursor.Col = region_.Left + cx_ - 1;
  screen_.Cursor.Row = region_.Top + cy_ - 1;
}

void Console::PutCell(int x, int y, char32_t ch) {
  const int sx = region_.Left + x - 1, sy = region_.Top + y - 1;
  if (ScreenBuffer::OnScreen(sx, sy)) screen_.At(sx, sy) = {ch, attr_};
}

void Console::ScrollUp() {
  // Rows are copied from the top down, so each is read before it is overwritten.
  for (int y = region_.Top; y < region_.Bottom; ++y)
    for (int x = region_.Left; x <= region_.Right; ++x)
      if (ScreenBuffer::OnScreen(x, y + 1)) screen_.At(x, y) = screen_.At(x, y + 1);
  for (int x = region_.Left; x <= region_.Right; ++x)
    if (ScreenBuffer::OnScreen(x, region_.Bottom)) screen_.At(x, region_.Bottom) = {' ', attr_};
}

// The column stays, so a bare LF moves straight down; on the last row the text scrolls instead.
void Console::NewLine() {
  if (cy_ < region_.Height()) {
    ++cy_;
  } else {
    ScrollUp();
  }
}

void Console::WriteText(std::string_view s) {
  for (unsigned char ch : s) {
    switch (ch) {
      case 13:
        cx_ = 1;
        break;
      case 10:
        NewLine();
        break;
      case 8:
        if (cx_ > 1) --cx_;
        break;
      case 7:  // the bell has no cell
        break;
      default:
        PutCell(cx_, cy_, Cp437ToUnicode(ch));
        if (++cx_ > region_.Width()) {
          cx_ = 1;
          NewLine();
        }
    }
  }
  SyncCursor();
}

void Console::WriteChars(std::u32string_view s) {
  for (char32_t ch : s) {
    ch = ShownChar(ch);
    const int width = CharWidth(ch);
    if (width == 0) continue;
    if (width == 2 && cx_ == region_.Width()) {
      PutCell(cx_, cy_, ' ');
      cx_ = 1;
      NewLine();
    }
    PutCell(cx_, cy_, ch);
    if (width == 2) PutCell(++cx_, cy_, WideTail);
    if (++cx_ > region_.Width()) {
      cx_ = 1;
      NewLine();
    }
  }
  SyncCursor();
}

void Console::WriteText(std::string_view s, int width) {
  // Text wider than width is written whole, not cut; "42" in width 5 gets three spaces before it.
  if (width > static_cast<int>(s.size()))
    WriteText(std::string(static_cast<size_t>(width) - s.size(), ' '));
  WriteText(s);
}

void Console::WriteLine(std::string_view s) {
  WriteText(s);
  WriteText("\r\n");
}

void Console::ClearRegion() {
  for (int y = 1; y <= region_.Height(); ++y)
    for (int x = 1; x <= region_.Width(); ++x) PutCell(x, y, ' ');
  cx_ = cy_ = 1;
  SyncCursor();
}

void Console::ClearToLineEnd() {
  // PutCell leaves the cursor alone, so filling the last column neither wraps nor scrolls.
  for (int x = cx_; x <= region_.Width(); ++x) PutCell(x, cy_, ' ');
}

void Console::ClearRect(int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (ScreenBuffer::OnScreen(x, y)) screen_.At(x, y) = {' ', attr};
}

void Console::WriteCharAt(int x, int y, uint8_t ch) {
  if (x < 1 || y < 1 || x > region_.Width() || y > region_.Height()) return;
  PutCell(x, y, Cp437ToUnicode(ch));
}

int Console::WriteUnicodeAt(int x, int y, char32_t ch) {
  if (x < 1 || y < 1 || x > region_.Width() || y > region_.Height()) return 0;
  ch = ShownChar(ch);
  const int width = CharWidth(ch);
  if (width == 0) return 0;
  if (width == 2 && x == region_.Width()) {
    PutCell(x, y, ' ');
    return 1;
  }
  PutCell(x, y, ch);
  if (width == 2) PutCell(x + 1, y, WideTail);
  return width;
}

void Console::Delay(int ms) {
  Flush();
  clock_.DelayMs(ms);
}

void Console::Flush() { term_.Present(screen_); }

// Like the visibility switches below, this shows only at the next Flush.
void Console::SetCursorShape(uint8_t start, uint8_t end) {
  screen_.Cursor.Start = start;
  screen_.Cursor.End = end;
}

void Console::CursorOff() { screen_.Cursor.Visible = false; }
void Console::CursorOn() { screen_.Cursor.Visible = true; }
void Console::CursorUnderline() { SetCursorShape(6, 7); }
void Console::CursorBlock() { SetCursorShape(0, 8); }

}  // namespace wx
