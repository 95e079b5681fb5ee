#include "platform/scroll_finder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace wx {

namespace {

// What the scroll itself costs: margins, a cursor move, the line deletion or insertion,
// margins reset and an absolute move afterwards.
constexpr int ScrollCost = 24;

// Bytes that writing a cell takes, at least: its glyph in UTF-8.
int CellCost(const Cell& cell) {
  const char32_t u = Cp437ToUnicode(cell.Ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// About the bytes of writing the cells of row `r` of `to` that differ from what the
// terminal shows there: row `s` of `from` in columns [left, right], row `r` of `from`
// elsewhere. As the renderer writes them: a move to the row, a move over each gap
// (short gaps are written over), an SGR where the colour changes, the glyphs. With
// opened, the cells in [left, right] are blank and unknown: all of them are written.
int RowDiffCost(const ScreenBuffer& from, int s, const ScreenBuffer& to, int r, int left = 1,
                int right = ScreenCols, bool opened = false) {
  constexpr int RowMove = 5, GapMove = 4, Sgr = 6;
  int cost = 0, lastWritten = 0, attr = -1;
  for (int c = 1; c <= ScreenCols; ++c) {
    const Cell& cell = to.At(c, r);
    const bool inBand = c >= left && c <= right;
    if (!(inBand && opened) && cell == from.At(c, inBand ? s : r)) continue;
    if (lastWritten == 0) {
      cost += RowMove;
    } else if (c - lastWritten > 1) {
      cost += std::min(GapMove, c - lastWritten - 1);
    }
    if (cell.Attr != attr) cost += Sgr;
    attr = cell.Attr;
    cost += CellCost(cell);
    lastWritten = c;
  }
  return cost;
}

// The best scroll of a band of the columns [left, right], if it saves more than
// bestSaving; bestSaving is then what it saves.
void BestScroll(const ScreenBuffer& from, const ScreenBuffer& to,
                const std::array<int, ScreenRows + 1>& stay, int left, int right, int cost,
                int& bestSaving, std::optional<RowScroll>& best) {
  std::array<int, ScreenRows + 1> full{};
  for (int r = 1; r <= ScreenRows; ++r) full[r] = RowDiffCost(from, r, to, r, left, right, true);
  for (int by = -(ScreenRows - 2); by <= ScreenRows - 2; ++by) {
    if (by == 0) continue;
    const int n = by > 0 ? by : -by;
    // Prefix sums of what each row saves when it shows a moved row, and when it is opened.
    std::array<int, ScreenRows + 1> moved{}, opened{};
    for (int r = 1; r <= ScreenRows; ++r) {
      const int s = r + by;
      const int gain =
          (s >= 1 && s <= ScreenRows) ? stay[r] - RowDiffCost(from, s, to, r, left, right) : 0;
      moved[r] = moved[r - 1] + gain;
      opened[r] = opened[r - 1] + stay[r] - full[r];
    }
    auto sum = [](const std::array<int, ScreenRows + 1>& p, int a, int b) {
      return p[b] - p[a - 1];
    };
    for (int top = 1; top <= ScreenRows; ++top) {
      for (int bottom = top + n; bottom <= ScreenRows; ++bottom) {
        const int saving =
            (by > 0 ? sum(moved, top, bottom - n) + sum(opened, bottom - n + 1, bottom)
                    : sum(opened, top, top + n - 1) + sum(moved, top + n, bottom)) -
            cost;
        if (saving > bestSaving) {
          bestSaving = saving;
          best = RowScroll{top, bottom, left, right, by};
        }
      }
    }
  }
}

}  // namespace

std::optional<RowScroll> FindRowScroll(const ScreenBuffer& from, const ScreenBuffer& to,
                                       bool margins) {
  std::array<int, ScreenRows + 1> stay{};
  for (int r = 1; r <= ScreenRows; ++r) stay[r] = RowDiffCost(from, r, to, r);
  // Only rows that change can gain.
  bool changed = false;
  for (int r = 1; r <= ScreenRows; ++r) changed = changed || stay[r] != 0;
  if (!changed) return std::nullopt;

  std::optional<RowScroll> best;
  int bestSaving = 0;
  BestScroll(from, to, stay, 1, ScreenCols, ScrollCost, bestSaving, best);
  if (margins) {
    // Between a frame's sides, or beside a column of marks.
    constexpr int MarginsCost = 12;
    BestScroll(from, to, stay, 1, ScreenCols - 1, ScrollCost + MarginsCost, bestSaving, best);
    BestScroll(from, to, stay, 2, ScreenCols - 1, ScrollCost + MarginsCost, bestSaving, best);
  }
  return best;
}

void ApplyRowScroll(ScreenBuffer& from, const RowScroll& scroll) {
  auto copyRow = [&](int dst, int src) {
    for (int c = scroll.Left; c <= scroll.Right; ++c) from.At(c, dst) = from.At(c, src);
  };
  if (scroll.By > 0) {
    for (int r = scroll.Top; r + scroll.By <= scroll.Bottom; ++r) copyRow(r, r + scroll.By);
  } else {
    for (int r = scroll.Bottom; r + scroll.By >= scroll.Top; --r) copyRow(r, r + scroll.By);
  }
}

}  // namespace wx
