#include "platform/scroll_finder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.h"

namespace wx {
namespace {

// The search as it is defined, with nothing worked out ahead: every band, every distance
// and every top and bottom, each row's bytes counted cell by cell. The scroll chosen is
// the first that saves the most, in the order band (all columns, then 1-79, then 2-79),
// distance, top, bottom.
int CellBytes(const Cell& cell) {
  const char32_t u = cell.Ch;
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Row r of `to` written where the terminal shows row s of `from` in [left, right] (blank
// and unknown there when opened) and row r of `from` elsewhere.
int RowBytes(const ScreenBuffer& from, int s, const ScreenBuffer& to, int r, int left,
             int right, bool opened) {
  int bytes = 0, last = 0, attr = -1;
  for (int c = 1; c <= ScreenCols; ++c) {
    const bool in = c >= left && c <= right;
    const Cell& want = to.At(c, r);
    if (!(in && opened) && want == from.At(c, in ? s : r)) continue;
    bytes += last == 0 ? 5 : std::min(4, c - last - 1);
    bytes += want.Attr != attr ? 6 : 0;
    attr = want.Attr;
    bytes += CellBytes(want);
    last = c;
  }
  return bytes;
}

// cost: what the scroll of all columns costs (24, or 18 by SU and SD); margins add 12.
std::optional<RowScroll> DefinedScroll(const ScreenBuffer& from, const ScreenBuffer& to,
                                       bool margins, int cost) {
  struct Band {
    int Left, Right, Cost;
  };
  std::vector<Band> bands = {{1, ScreenCols, cost}};
  if (margins)
    bands.insert(bands.end(), {{1, ScreenCols - 1, cost + 12}, {2, ScreenCols - 1, cost + 12}});
  std::optional<RowScroll> best;
  int bestSaving = 0;
  for (const Band& b : bands) {
    // The bytes of row r over row s of `from`, moved there or opened, and where nothing moves.
    int moved[ScreenRows + 1][ScreenRows + 1], opened[ScreenRows + 1], now[ScreenRows + 1];
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int s = 1; s <= ScreenRows; ++s)
        moved[r][s] = RowBytes(from, s, to, r, b.Left, b.Right, false);
      opened[r] = RowBytes(from, r, to, r, b.Left, b.Right, true);
      now[r] = RowBytes(from, r, to, r, 1, ScreenCols, false);
    }
    for (int by = -(ScreenRows - 2); by <= ScreenRows - 2; ++by) {
      const int n = std::abs(by);
      for (int top = 1; by != 0 && top <= ScreenRows; ++top) {
        for (int bottom = top + n; bottom <= ScreenRows; ++bottom) {
          int saving = -b.Cost;
          for (int r = top; r <= bottom; ++r) {
            const bool open = by > 0 ? r > bottom - n : r < top + n;
            saving += now[r] - (open ? opened[r] : moved[r][r + by]);
          }
          if (saving > bestSaving) {
            bestSaving = saving;
            best = RowScroll{top, bottom, b.Left, b.Right, by};
          }
        }
      }
    }
  }
  return best;
}

void Expect(const std::optional<RowScroll>& got, const std::optional<RowScroll>& want,
            int caseNo) {
  ASSERT_EQ(got.has_value(), want.has_value()) << "case " << caseNo;
  if (!got) return;
  EXPECT_EQ(std::tie(got->Top, got->Bottom, got->Left, got->Right, got->By),
            std::tie(want->Top, want->Bottom, want->Left, want->Right, want->By))
      << "case " << caseNo;
}

// Screens of a few glyphs and colours (so that rows repeat and cells match by chance), and
// the same screen moved in a band of rows and columns with some cells changed: lists
// scrolled, bars moved, marks beside them, and pages that have nothing in common.
TEST(ScrollFinderTest, ChoosesTheScrollTheCostsDefine) {
  std::mt19937 rng(20261221);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint8_t glyphs[] = {' ', 'a', 'b', 0xB3, 0x18, 0xFE};
  for (int caseNo = 0; caseNo < 200; ++caseNo) {
    ScreenBuffer from;
    for (Cell& c : from.Cells) c = Cell{Cp437ToUnicode(glyphs[pick(0, 5)]), static_cast<uint8_t>(pick(0, 2) * 0x11)};
    ScreenBuffer to = from;
    if (caseNo % 4 == 0) {
      for (Cell& c : to.Cells) c = Cell{Cp437ToUnicode(glyphs[pick(0, 5)]), static_cast<uint8_t>(pick(0, 2) * 0x11)};
    } else {
      RowScroll moved{pick(1, 12), pick(14, 25), pick(1, 2), pick(79, 80), pick(-5, 5)};
      if (moved.By == 0) moved.By = 1;
      ApplyRowScroll(to, moved);
      for (int k = pick(0, 40); k > 0; --k) to.At(pick(1, 80), pick(1, 25)) = Cell{'x', 0x22};
    }
    for (const bool margins : {false, true}) {
      Expect(FindRowScroll(from, to, margins), DefinedScroll(from, to, margins, 24), caseNo);
      Expect(FindRowScroll(from, to, margins, ScrollCostByCounts),
             DefinedScroll(from, to, margins, 18), caseNo);
    }
  }
  EXPECT_FALSE(FindRowScroll(ScreenBuffer{}, ScreenBuffer{}, true).has_value());
}

}  // namespace
}  // namespace wx
