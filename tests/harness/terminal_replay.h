// A terminal replayed for tests (libvterm; not the child's screen of platform/): feed it
// what a program sent to its terminal and read back the cells as code page 437
// characters with DOS attributes, and the cursor. Used to check the renderer and what
// tmux captured.
#pragma once

#include <string_view>

#include "platform/screen_buffer.h"

struct VTerm;

namespace wx::test {

struct VtermSnapshot {
  ScreenBuffer screen;  // the top-left 80 x 25 cells and the cursor
  int unmapped = 0;     // cells whose colour or glyph has no DOS form (default colours, ...)
};

class TerminalReplay {
 public:
  explicit TerminalReplay(int cols = ScreenCols, int rows = ScreenRows);
  ~TerminalReplay();
  TerminalReplay(const TerminalReplay&) = delete;
  TerminalReplay& operator=(const TerminalReplay&) = delete;

  void Feed(std::string_view bytes);
  VtermSnapshot Snapshot() const { return Snapshot(0, 0); }
  // The 80 x 25 cells whose top-left is the terminal's cell (1 + colOffset, 1 + rowOffset)
  // (a frame placed there); cells off the terminal read as blanks of attribute 0.
  VtermSnapshot Snapshot(int colOffset, int rowOffset) const;
  // Cells outside that frame that are not blanks in the default colours.
  int MarkedOutside(int colOffset, int rowOffset, int firstRow = 1) const;

 private:
  VTerm* vt_;
  int cols_, rows_;
  bool cursor_visible_ = true;
  bool cursor_block_ = true;
  friend struct VtermCallbacks;
};

// A readable difference between two screens ("" when they look the same): byte 0 counts
// as a blank, and blanks differ only in their background.
std::string DescribeDifference(const ScreenBuffer& want, const ScreenBuffer& got);

}  // namespace wx::test
