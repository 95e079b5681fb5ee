// Turns the 80 x 25 cell buffer into the bytes a terminal needs to show it. It keeps the
// last frame it sent and what it knows of the terminal (cursor, pen, cursor mode), and
// sends only what changed: rows that moved up or down inside a band (a scrolled list) are
// moved by the terminal, then the cheapest cursor move to each cell that still differs,
// only the SGR parameters that differ, code page 437 glyphs as UTF-8. No I/O: the caller
// writes the bytes, which keeps it testable against a terminal emulator.
//
// The terminal must be in a mode where LF moves straight down (no output CR LF
// translation) and autowrap is off; a full paint turns autowrap off itself.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/screen_buffer.h"

namespace wx {

struct RowScroll;

class Renderer {
 public:
  // How the cursor's shape is set: DECSCUSR (xterm and most others), or the Linux
  // console's own sequence, which misreads DECSCUSR and prints its final letter.
  enum class CursorShapes { Decscusr, LinuxConsole };
  // eraseBlanks: runs of blanks may be erased (ECH), which needs a terminal that erases
  // in the current background colour (xterm, the Linux console; not tmux or GNU screen).
  explicit Renderer(CursorShapes shapes = CursorShapes::Decscusr, bool eraseBlanks = true)
      : shapes_(shapes), erase_blanks_(eraseBlanks) {}

  // The bytes that change the terminal from the last frame to `next`. The first frame,
  // and the first after Invalidate(), paints everything (and clears the terminal).
  std::string Render(const ScreenBuffer& next);
  // The terminal's contents and modes are unknown (resized, written by someone else).
  void Invalidate();

 private:
  // What the terminal has now. An unknown column (after writing into column 80, where
  // terminals disagree about the cursor) or row only allows absolute moves.
  struct Pen {
    int attr = -1;  // the DOS attribute set by SGR; -1 the terminal's default pen
  };
  void MoveTo(std::string& out, const ScreenBuffer& next, int col, int row);
  void SetPen(std::string& out, uint8_t attr);
  void PutCell(std::string& out, const ScreenBuffer& next, int col, int row);
  static bool CursorAt(const ScreenBuffer& next, int col, int row);
  // Whether a cell showing `shown` looks as `next` wants it at (col, row).
  bool LooksSame(const ScreenBuffer& next, int col, int row, const Cell& shown) const;
  // Whether the pen as it is writes the cell of `next` as it must look.
  bool PenWrites(const ScreenBuffer& next, int col, int row) const;
  void Written(int col, int row);  // the cell now shows the pen's colours
  void Scroll(std::string& out, const RowScroll& scroll);

  static constexpr int kMinErase = 6;  // blanks that make erasing cheaper than writing
  CursorShapes shapes_;
  bool erase_blanks_;
  std::optional<ScreenBuffer> last_;            // what the terminal shows, as far as it is known
  ScreenBuffer shown_;                          // the same while a frame is being rendered
  std::array<bool, ScreenCells> fg_unknown_{};  // erased or moved: the foreground unknown
  int cur_col_ = 0;                             // 1-based; 0 when unknown
  int cur_row_ = 0;
  Pen pen_;
  std::optional<bool> cursor_visible_;
  std::optional<bool> cursor_block_;
};

// The ANSI colour number (0-7) of a DOS colour number (0-7); the map is its own inverse.
int DosToAnsiColor(int dos);
// SGR parameters for a whole DOS attribute from the default pen ("37;40", "5;93;41").
std::string AttributeSgr(uint8_t attr);

}  // namespace wx
