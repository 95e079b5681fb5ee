#include "platform/scroll_finder.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace wx {

namespace {

// Bytes that writing a cell takes, at least: its glyph in UTF-8 (none for the right half
// of a double-width character, which comes with the left).
int CellCost(char32_t u) {
  if (u == WideTail) return 0;
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// A set of columns of a row: bit c - 1 of Lo for columns 1 to 64, of Hi for 65 to 80.
struct Columns {
  uint64_t Lo = 0, Hi = 0;
  Columns operator&(const Columns& o) const { return {Lo & o.Lo, Hi & o.Hi}; }
  Columns operator|(const Columns& o) const { return {Lo | o.Lo, Hi | o.Hi}; }
  Columns operator~() const { return {~Lo, ~Hi}; }
  bool operator==(const Columns&) const = default;
  void Add(int col) {
    if (col <= 64) {
      Lo |= uint64_t{1} << (col - 1);
    } else {
      Hi |= uint64_t{1} << (col - 65);
    }
  }
  static Columns Range(int left, int right) {
    Columns c;
    for (int col = left; col <= right; ++col) c.Add(col);
    return c;
  }
};

// The columns in which two rows differ, eight cells at a time where SSE2 is there (a cell
// is eight bytes: two 32-bit halves, both equal when the cells are).
Columns RowDiffers(const Cell* a, const Cell* b) {
  static_assert(sizeof(Cell) == 8 && ScreenCols % 8 == 0);
  Columns d;
  for (int c = 0; c < ScreenCols; c += 8) {
#if defined(__SSE2__)
    uint64_t bits = 0;
    for (int k = 0; k < 8; k += 2) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c + k));
      // One bit a 32-bit half: cell k is bits 0-1, cell k + 1 bits 2-3.
      const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
      bits |= static_cast<uint64_t>(((same & 3) != 3) | (((same >> 2) != 3) << 1)) << k;
    }
#else
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= uint64_t{!(a[c + k] == b[c + k])} << k;
#endif
    if (c < 64) {
      d.Lo |= bits << c;
    } else {
      d.Hi |= bits << (c - 64);
    }
  }
  return d;
}

// What the search compares, worked out once a frame: for every row of `to` and every row
// of `from`, the columns in which they differ; for every row of `to`, running sums of what
// its glyphs cost and of where its colour changes, so that a run of cells costs the same
// to count whatever its length.
class RowCosts {
 public:
  RowCosts(const ScreenBuffer& from, const ScreenBuffer& to) : to_(to) {
    for (int r = 1; r <= ScreenRows; ++r) {
      Sums& sums = sums_[static_cast<size_t>(r)];
      for (int c = 1; c <= ScreenCols; ++c) {
        const Cell& cell = to.At(c, r);
        sums.Glyphs[c] = sums.Glyphs[c - 1] + CellCost(cell.Ch);
        sums.Changes[c] = sums.Changes[c - 1] + (c > 1 && cell.Attr != to.At(c - 1, r).Attr);
      }
      for (int s = 1; s <= ScreenRows; ++s)
        differ_[static_cast<size_t>((r - 1) * ScreenRows + (s - 1))] =
            RowDiffers(&to.At(1, r), &from.At(1, s));
    }
  }

  // The columns in which row r of `to` differs from row s of `from`.
  const Columns& Differ(int r, int s) const {
    return differ_[static_cast<size_t>((r - 1) * ScreenRows + (s - 1))];
  }

  // About the bytes of writing the cells `cols` of row r of `to`, as the renderer writes
  // them: a move to the row, a move over each gap (short gaps are written over), an SGR
  // where the colour changes, the glyphs. Counted a run of neighbouring cells at a time
  // (a run cut at column 64 costs what it would whole).
  int Cost(int r, const Columns& cols) const {
    constexpr int RowMove = 5, GapMove = 4, Sgr = 6;
    const Sums& sums = sums_[static_cast<size_t>(r)];
    int cost = 0, lastWritten = 0, attr = -1;
    auto run = [&](int first, int last) {
      if (lastWritten == 0) {
        cost += RowMove;
      } else if (first - lastWritten > 1) {
        cost += std::min(GapMove, first - lastWritten - 1);
      }
      if (to_.At(first, r).Attr != attr) cost += Sgr;
      cost += Sgr * (sums.Changes[last] - sums.Changes[first]);
      cost += sums.Glyphs[last] - sums.Glyphs[first - 1];
      attr = to_.At(last, r).Attr;
      lastWritten = last;
    };
    auto runs = [&run](uint64_t m, int base) {
      while (m) {
        const int a = __builtin_ctzll(m);
        const uint64_t rest = ~(m >> a);
        const int len = rest == 0 ? 64 - a : __builtin_ctzll(rest);
        run(base + a + 1, base + a + len);
        m = a + len >= 64 ? 0 : m & ~((uint64_t{1} << (a + len)) - 1);
      }
    };
    runs(cols.Lo, 0);
    runs(cols.Hi, 64);
    return cost;
  }

 private:
  struct Sums {
    std::array<int, ScreenCols + 1> Glyphs{};   // bytes of the glyphs of columns 1 to c
    std::array<int, ScreenCols + 1> Changes{};  // columns 2 to c whose colour is not the one before
  };
  const ScreenBuffer& to_;
  std::array<Columns, ScreenRows * ScreenRows> differ_;
  std::array<Sums, ScreenRows + 1> sums_{};
};

// About the bytes of writing the cells of row `r` of `to` that differ from what the
// terminal shows there: row `s` of `from` in the band's columns, row `r` of `from`
// elsewhere. With opened, the band's cells are blank and unknown: all of them are written.
int RowDiffCost(const RowCosts& costs, int s, int r, const Columns& band, bool opened = false) {
  const Columns inBand = opened ? band : costs.Differ(r, s) & band;
  return costs.Cost(r, inBand | (costs.Differ(r, r) & ~band));
}

// Whether margins at left and right would cut a double-width character of `screen` in two.
bool CutsWide(const ScreenBuffer& screen, int left, int right) {
  for (int r = 1; r <= ScreenRows; ++r)
    if ((left > 1 && screen.At(left, r).Ch == WideTail) ||
        (right < ScreenCols && screen.At(right + 1, r).Ch == WideTail))
      return true;
  return false;
}

// The best scroll of a band of the columns [left, right], if it saves more than
// bestSaving; bestSaving is then what it saves.
void BestScroll(const RowCosts& costs, const std::array<int, ScreenRows + 1>& stay, int left,
                int right, int cost, int& bestSaving, std::optional<RowScroll>& best) {
  const Columns band = Columns::Range(left, right);
  std::array<int, ScreenRows + 1> full{};
  for (int r = 1; r <= ScreenRows; ++r) full[r] = RowDiffCost(costs, r, r, band, true);
  for (int by = -(ScreenRows - 2); by <= ScreenRows - 2; ++by) {
    if (by == 0) continue;
    const int n = by > 0 ? by : -by;
    // Prefix sums of what each row saves when it shows a moved row, and when it is opened.
    std::array<int, ScreenRows + 1> moved{}, opened{};
    for (int r = 1; r <= ScreenRows; ++r) {
      const int s = r + by;
      const int gain =
          (s >= 1 && s <= ScreenRows) ? stay[r] - RowDiffCost(costs, s, r, band) : 0;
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
                                       bool margins, int scrollCost) {
  // Only rows that change can gain.
  bool changed = false;
  for (int r = 1; r <= ScreenRows && !changed; ++r)
    for (int c = 1; c <= ScreenCols && !changed; ++c) changed = !(from.At(c, r) == to.At(c, r));
  if (!changed) return std::nullopt;

  const RowCosts costs(from, to);
  std::array<int, ScreenRows + 1> stay{};
  for (int r = 1; r <= ScreenRows; ++r) stay[r] = costs.Cost(r, costs.Differ(r, r));
  std::optional<RowScroll> best;
  int bestSaving = 0;
  BestScroll(costs, stay, 1, ScreenCols, scrollCost, bestSaving, best);
  if (margins) {
    // Between a frame's sides, or beside a column of marks.
    constexpr int MarginsCost = 12;
    for (const int left : {1, 2})
      if (!CutsWide(from, left, ScreenCols - 1) && !CutsWide(to, left, ScreenCols - 1))
        BestScroll(costs, stay, left, ScreenCols - 1, scrollCost + MarginsCost, bestSaving, best);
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
