// The 80 x 25 text screen held in memory: a Unicode character and an attribute byte per
// cell, and the hardware cursor. A double-width character takes its cell and the next,
// which holds WideTail. Everything the system draws writes these cells; a
// Terminal presents them.
#pragma once

#include <array>
#include <cstdint>

namespace wx {

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCells = ScreenCols * ScreenRows;

// The right half of a double-width character (no character of its own).
constexpr char32_t WideTail = 0x110000;

struct Cell {
  char32_t Ch = ' ';
  uint8_t Attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  // Kept zero, so that a cell compares as its eight bytes.
  uint8_t Pad0 = 0, Pad1 = 0, Pad2 = 0;
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int Col = 1;  // screen column, 1-based
  int Row = 1;  // screen row, 1-based
  bool Visible = true;
  uint8_t Start = 6;  // scan lines of the cell the cursor covers: 6-7 underline, 0-8 block
  uint8_t End = 7;
  bool IsBlock() const { return End - Start >= 3; }
  bool operator==(const CursorState&) const = default;
};

struct ScreenBuffer {
  std::array<Cell, ScreenCells> Cells{};
  CursorState Cursor;

  // 1-based screen column and row; callers keep inside the screen.
  Cell& At(int col, int row) { return Cells[(row - 1) * ScreenCols + (col - 1)]; }
  const Cell& At(int col, int row) const { return Cells[(row - 1) * ScreenCols + (col - 1)]; }
  static bool OnScreen(int col, int row) {
    return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
  }
  bool operator==(const ScreenBuffer&) const = default;
};

}  // namespace wx
