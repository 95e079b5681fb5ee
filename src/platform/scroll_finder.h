// Finds rows of the screen that moved up or down by whole rows inside a band of rows
// (a list that scrolled), so that the renderer can let the terminal move them instead
// of writing them again.
#pragma once

#include <optional>

#include "platform/screen_buffer.h"

namespace wx {

struct RowScroll {
  int Top = 0, Bottom = 0;  // the band, screen rows (1-based, inclusive)
  // Its columns: all of them, or between left and right margins (a list in a frame
  // whose right side carries marks that stay where they are).
  int Left = 1, Right = ScreenCols;
  // Rows the content moved: positive up (row r now shows what row r + by showed),
  // negative down. The rows it leaves open at the other edge are blank afterwards.
  int By = 0;
};

// The scroll of a band that saves the most bytes over writing the changed cells of
// `from` into `to` one by one; nullopt when none saves anything. With margins (a
// terminal that has left and right margins) the band may leave out the first or the
// last column. scrollCost: about the bytes the scroll itself takes (margins, the scroll,
// margins reset, a move afterwards): less where SU and SD need no cursor move first.
constexpr int ScrollCostByLines = 24;
constexpr int ScrollCostByCounts = 18;
std::optional<RowScroll> FindRowScroll(const ScreenBuffer& from, const ScreenBuffer& to,
                                       bool margins = false, int scrollCost = ScrollCostByLines);

// `from` with the band scrolled (as the terminal does it); the rows it opens are left as
// they were, and the caller must treat them as unknown.
void ApplyRowScroll(ScreenBuffer& from, const RowScroll& scroll);

}  // namespace wx
