// The console: the screen's cells, the current output region, the cursor and the text
// attribute, text output, clearing, timed waits, the cursor's shape, and the whole-screen
// services (save and restore with wipe effects, dimming, reading the characters shown).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/screen_buffer.h"
#include "platform/terminal.h"

namespace wx {

struct Region {
  int Left = 1, Top = 1, Right = ScreenCols, Bottom = ScreenRows;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

class Console {
 public:
  Console(Terminal& term, Clock& clock);
  ~Console();

  Terminal& Term() { return term_; }
  Clock& Time() { return clock_; }
  ScreenBuffer& Screen() { return screen_; }
  const ScreenBuffer& Screen() const { return screen_; }

  // Region. SetRegion accepts only a rectangle inside the screen and then homes the
  // cursor; SetRegionRaw (for the window layer) also takes one that reaches past the right
  // or bottom edge by a shadow, and keeps the cursor where it is told.
  bool SetRegion(int x1, int y1, int x2, int y2);
  void SetRegionRaw(const Region& region, int cursorX, int cursorY);
  const Region& GetRegion() const { return region_; }

  void GotoXY(int x, int y);  // outside the region: ignored
  // Takes the cursor from the screen buffer (after a child program moved it there).
  void AdoptScreenCursor();
  int WhereX() const { return cx_; }
  int WhereY() const { return cy_; }

  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t attr) { attr_ = attr; }
  void SetForeground(uint8_t color);  // AND 15; 16 or more also sets blink, less clears it
  void SetBackground(uint8_t color);  // AND 7; foreground and blink stay

  // Code page 437 text (the system's own texts); CR, LF, BS and BEL act, every other byte
  // is its glyph.
  void WriteText(std::string_view s);
  void WriteText(std::string_view s, int width);  // right-aligned in width columns
  // Unicode text (a message's lines, user IDs): every character as itself, control
  // characters as their code page 437 glyphs; a double-width character takes two cells
  // (a blank and the next line when only one is left), one that joins the one before it
  // (a combining mark) takes none.
  void WriteChars(std::u32string_view s);
  void WriteLine(std::string_view s = {});
  void ClearRegion();
  void ClearToLineEnd();
  void ClearRect(int x1, int y1, int x2, int y2, uint8_t attr);  // screen coordinates
  void WriteCharAt(int x, int y, uint8_t ch);  // region position; the cursor stays
  // The same for a Unicode character; a double-width one takes x and x + 1 (a blank when
  // x + 1 is outside the region). Returns the cells taken.
  int WriteUnicodeAt(int x, int y, char32_t ch);

  // Waits. The screen is presented before every wait so that effects are visible.
  void Delay(int ms);
  void Flush();

  // Text cursor.
  void SetCursorShape(uint8_t start, uint8_t end);
  void CursorOff();
  void CursorOn();
  void CursorUnderline();
  void CursorBlock();
  bool CursorVisible() const { return screen_.Cursor.Visible; }

  // Whole screen. One save slot: a save is followed by its restore before the next save.
  void SaveScreen();
  void RestoreScreen();
  void RestoreScreenWiped();
  void DimCells(int first, int count, uint8_t attr);
  uint8_t ScreenCharAt(int x, int y) const;  // as code page 437 (Cp437Shown)
  char32_t ScreenUnicodeAt(int x, int y) const;
  std::string ScreenText() const;  // 2000 characters, row after row, as code page 437
  // The same of the screen saved and not yet restored; "" when none is.
  std::string SavedScreenText() const;

 private:
  struct SavedScreen {
    ScreenBuffer Cells;
    int Cx, Cy;
  };
  void PutCell(int x, int y, char32_t ch);  // region position, only if on screen
  void NewLine();
  void ScrollUp();
  void SyncCursor();
  void FinishRestore(int cx, int cy);

  Terminal& term_;
  Clock& clock_;
  ScreenBuffer screen_;
  Region region_;
  int cx_ = 1, cy_ = 1;
  uint8_t attr_ = 0x07;
  std::unique_ptr<SavedScreen> saved_;
  bool saveFailed_ = false;
};

}  // namespace wx
