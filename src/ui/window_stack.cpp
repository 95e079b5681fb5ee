/*
 * Draws text windows into the console's screen cells and takes them away again in reverse order.
 * OpenWindow fills a record with the old cells and console state, draws, sets the region to the
 * new area and pushes the record; CloseWindow pops it and copies everything back. Each record owns
 * the one below it, so top_ holds the whole stack. The drawing helpers take 1-based screen
 * coordinates, while the text writers count from the current region's top-left, which starts at
 * the frame's corner and includes the shadow.
 */
#include "ui/window_stack.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/char_width.h"
#include "platform/cp437.h"

namespace wx {

namespace {

const FrameSet FrameSets[] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // 1 single
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // 2 double sides
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // 3 double
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // 4 double top
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},  // 5 block
};
const FrameSet BlankFrame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

// Both left corners are the horizontal line and the left side is a space, so the top and bottom
// edges run straight out to the left.
const FrameSet OpenLeftFrame = {0xC4, 0xC4, 0xBF, 0x20, 0xB3, 0xC4, 0xC4, 0xD9};

const FrameSet& FrameSetFor(int style) {
  // Styles count from 1 and the table from 0: style 3 takes FrameSets[2], while 0 or 6 gets the
  // blanks.
  return style >= 1 && style <= 5 ? FrameSets[style - 1] : BlankFrame;
}

struct WindowStack::WindowRecord {
  std::unique_ptr<WindowRecord> Previous;
  Region SavedRegion;
  int SavedX = 1, SavedY = 1;
  uint8_t SavedAttr = 0x07;
  std::string Title;
  uint8_t TitleAttr = 0, FrameAttr = 0;
  Region Area;              // the saved area in screen coordinates, shadow included
  std::vector<Cell> Cells;  // the area's cells row by row (those beyond the screen unused)
  std::vector<Cell> TopEdge;  // the frame's top row as drawn, from the left corner
};

WindowStack::WindowStack(Console& con) : con_(con) {}

// Frees the records without closing the windows: screen, region and attribute stay as they are.
WindowStack::~WindowStack() {
  // Unlink iteratively so that a deep stack cannot exhaust the call stack.
  while (top_) top_ = std::move(top_->Previous);
}

void WindowStack::PutScreen(int x, int y, uint8_t ch, uint8_t attr) {
  PutScreenCell(x, y, {Cp437ToUnicode(ch), attr});
}

// Drops cells beyond the screen, so callers need not clip what they draw.
void WindowStack::PutScreenCell(int x, int y, const Cell& cell) {
  if (ScreenBuffer::OnScreen(x, y)) con_.Screen().At(x, y) = cell;
}

bool WindowStack::OpenWindow(int x1, int y1, int x2, int y2, uint8_t titleAttr, uint8_t frameAttr,
                             std::string_view title) {
  // The console would refuse such a region; a window there could only draw off the
  // screen and close the wrong area later, so it is not opened.
  if (x1 < 1 || x1 > x2 || x2 > ScreenCols || y1 < 1 || y1 > y2 || y2 > ScreenRows) {
    return false;
  }
  std::unique_ptr<WindowRecord> w;
  // Everything that allocates stands in this block, before the first cell is drawn, so running out
  // of memory leaves the screen, region and stack untouched.
  try {
    w = std::make_unique<WindowRecord>();
    w->SavedRegion = con_.GetRegion();
    w->SavedX = con_.WhereX();
    w->SavedY = con_.WhereY();
    w->SavedAttr = con_.TextAttr();
    w->Title.assign(title.substr(0, WindowStack::MaxTitle));
    w->TitleAttr = titleAttr;
    w->FrameAttr = frameAttr;
    w->Area = {x1, y1, x2, y2};
    // The shadow's cells must be saved too. A window 10,5 to 30,12 gets the area 10,5 to 32,13,
    // which is 23 x 9 = 207 cells. At the screen's edge the area may reach beyond it.
    if (shadowOn_) {
      w->Area.Right += 2;
      w->Area.Bottom += 1;
    }
    w->Cells.resize(static_cast<size_t>(w->Area.Width()) * static_cast<size_t>(w->Area.Height()));
    w->TopEdge.resize(static_cast<size_t>(x2 - x1 + 1));  // filled once the frame is drawn
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Copied before anything is drawn. k also advances for cells off the screen, so CloseWindow's
  // identical loop finds each cell at the same index.
  size_t k = 0;
  for (int y = w->Area.Top; y <= w->Area.Bottom; ++y)
    for (int x = w->Area.Left; x <= w->Area.Right; ++x, ++k)
      if (ScreenBuffer::OnScreen(x, y)) w->Cells[k] = con_.Screen().At(x, y);

  DrawWindow(x1, y1, x2, y2, *w);
  KeepTopEdge(*w, x1, x2, y1);
  con_.SetRegionRaw(w->Area, 1, 1);
  // The old top goes into the new record first; assigning top_ before that would free the windows
  // below.
  w->Previous = std::move(top_);
  top_ = std::move(w);
  ++count_;
  return true;
}

void WindowStack::DrawWindow(int x1, int y1, int x2, int y2, const WindowRecord& w) {
  // Style 0 draws no frame or shadow and clears nothing, yet the window still has its region and
  // its saved cells.
  if (frameStyle_ == 0) return;
  const FrameSet& frame = FrameSetFor(frameStyle_);
  // One growth step is as wide and as high as the shadow, so the next box covers the old shadow.
  // Parts left outside it belong to the new shadow, where masking twice changes nothing.
  auto drawAt = [&](int right, int bottom) {
    if (shadowOn_) Shade(x1, y1, right, bottom);
    DrawFrame(x1, y1, right, bottom, frame, w.Title, w.TitleAttr, w.FrameAttr);
    con_.ClearRect(x1 + 1, y1 + 1, right - 1, bottom - 1, w.FrameAttr);
  };
  if (explodeDelay_ != 0) {
    // Grows from a 3 x 3 box at the top-left corner, two columns and one row a step; a
    // window smaller than that starts at its own size.
    int right = std::min(x1 + 2, x2), bottom = std::min(y1 + 2, y2);
    // A window 1,1 to 8,5 is drawn to 3,3, then 5,4, then 7,5; the loop ends when the size reaches
    // 8,5, and the call after it draws that final box.
    do {
      drawAt(right, bottom);
      if (right < x2) right = std::min(right + 2, x2);
      if (bottom < y2) bottom = std::min(bottom + 1, y2);
      con_.Delay(explodeDelay_);
    } while (right != x2 || bottom != y2);
  }
  drawAt(x2, y2);
}

// Reads the edge back from the screen, so frame and title are kept together. The copy stops at the
// room taken at opening even if a wider edge is passed.
void WindowStack::KeepTopEdge(WindowRecord& w, int x1, int x2, int y) {
  // The room was taken when the window opened: nothing is allocated once it is drawn.
  const size_t n = std::min(w.TopEdge.size(), static_cast<size_t>(std::max(x2 - x1 + 1, 0)));
  for (size_t i = 0; i < n; ++i) {
    const int x = x1 + static_cast<int>(i);
    w.TopEdge[i] = ScreenBuffer::OnScreen(x, y) ? con_.Screen().At(x, y) : Cell{};
  }
}

void WindowStack::RestoreTopEdge(int x, int count) {
  if (!top_) return;
  const int left = top_->Area.Left, y = top_->Area.Top;
  // Column 1 is the left corner, held at index 0. With x = 0 and count = 3 columns 1 and 2 are
  // restored: the part left of the window uses up count but is not drawn.
  for (int i = std::max(x, 1); i < x + count && i <= static_cast<int>(top_->TopEdge.size()); ++i) {
    const Cell& c = top_->TopEdge[static_cast<size_t>(i - 1)];
    PutScreenCell(left + i - 1, y, c);
  }
}

// Keeps the characters and masks their attributes, 0x1E becoming 0x06. For a window 10,5 to 30,12
// this is row 13 from column 12 to 32, and columns 31 and 32 from row 6 to 13.
void WindowStack::Shade(int x1, int y1, int x2, int y2) {
  auto shade = [&](int x, int y) {
    if (ScreenBuffer::OnScreen(x, y)) con_.Screen().At(x, y).Attr &= ShadowMask;
  };
  for (int x = x1 + 2; x <= x2 + 2; ++x) shade(x, y2 + 1);
  for (int y = y1 + 1; y <= y2 + 1; ++y) {
    shade(x2 + 1, y);
    shade(x2 + 2, y);
  }
}

void WindowStack::DrawFrame(int x1, int y1, int x2, int y2, const FrameSet& frame,
                            std::string_view title, uint8_t titleAttr, uint8_t frameAttr) {
  const int w = x2 - x1 + 1;
  PutScreen(x1, y1, frame[0], frameAttr);
  for (int x = x1 + 1; x < x2; ++x) PutScreen(x, y1, frame[1], frameAttr);
  PutScreen(x2, y1, frame[2], frameAttr);
  title = title.substr(0, WindowStack::MaxTitle);
  // Leaves both corners free. The width is held at 0 before the cast, since a window one column
  // wide would give -1 and thus a huge length.
  title = title.substr(0, static_cast<size_t>(std::max(w - 2, 0)));
  // For columns 10 to 30, w is 21 and a title of 5 starts at 10 + 16 / 2 = 18, with 8 cells on
  // either side. An odd remainder puts the extra cell on the right.
  const int start = x1 + (w - static_cast<int>(title.size())) / 2;
  for (size_t i = 0; i < title.size(); ++i)
    PutScreen(start + static_cast<int>(i), y1, static_cast<uint8_t>(title[i]), titleAttr);
  for (int y = y1 + 1; y < y2; ++y) {
    PutScreen(x1, y, frame[3], frameAttr);
    PutScreen(x2, y, frame[4], frameAttr);
  }
  PutScreen(x1, y2, frame[5], frameAttr);
  for (int x = x1 + 1; x < x2; ++x) PutScreen(x, y2, frame[6], frameAttr);
  PutScreen(x2, y2, frame[7], frameAttr);
}

bool WindowStack::CloseWindow() {
  if (!top_) return false;
  std::unique_ptr<WindowRecord> w = std::move(top_);
  size_t k = 0;
  for (int y = w->Area.Top; y <= w->Area.Bottom; ++y)
    for (int x = w->Area.Left; x <= w->Area.Right; ++x, ++k)
      if (ScreenBuffer::OnScreen(x, y)) con_.Screen().At(x, y) = w->Cells[k];
  con_.SetRegionRaw(w->SavedRegion, w->SavedX, w->SavedY);
  con_.SetTextAttr(w->SavedAttr);
  // The window below must be moved out before w goes out of scope, or it would be destroyed along
  // with w.
  top_ = std::move(w->Previous);
  --count_;
  return true;
}

void WindowStack::FrameWindow(const FrameSet& frame, std::string_view title, uint8_t titleAttr,
                              uint8_t frameAttr) {
  const Region& r = con_.GetRegion();
  // The region includes the shadow, which is taken off by the present shadow setting to find the
  // frame's corner.
  const int right = r.Right - (shadowOn_ ? 2 : 0), bottom = r.Bottom - (shadowOn_ ? 1 : 0);
  if (right < r.Left || bottom < r.Top) return;
  DrawFrame(r.Left, r.Top, right, bottom, frame, title, titleAttr, frameAttr);
  // The kept edge is replaced just when the frame begins at the top window's own corner; a frame
  // drawn in a smaller region elsewhere leaves it alone.
  if (top_ && top_->Area.Left == r.Left && top_->Area.Top == r.Top)
    KeepTopEdge(*top_, r.Left, right, r.Top);
}

void WindowStack::WriteStrAt(int x, int y, std::string_view s, uint8_t attr) {
  const Region& r = con_.GetRegion();
  if (x < 1 || y < 1 || x > r.Width() || y > r.Height()) return;
  // At least 1 after the check above: in a region 20 wide, a start at column 18 leaves 3 cells.
  const size_t room = static_cast<size_t>(r.Width() - x + 1);
  s = s.substr(0, room);
  for (size_t i = 0; i < s.size(); ++i)
    PutScreen(r.Left + x - 1 + static_cast<int>(i), r.Top + y - 1, static_cast<uint8_t>(s[i]),
              attr);
}

int WindowStack::WriteCharsAt(int x, int y, std::u32string_view s, uint8_t attr, int maxCells) {
  const Region& r = con_.GetRegion();
  if (x < 1 || y < 1 || x > r.Width() || y > r.Height()) return 0;
  const int sy = r.Top + y - 1;
  // Last region column that may be written: width 20, x = 18 and maxCells = 10 give 20. A maxCells
  // of 0 or less gives x - 1, so nothing is written.
  const int last = std::min(r.Width(), x + std::max(maxCells, 0) - 1);
  int col = x;
  for (char32_t ch : s) {
    if (col > last) break;
    ch = ShownChar(ch);
    const int width = CharWidth(ch);
    // A character without a width takes no cell and is left out.
    if (width == 0) continue;
    const int sx = r.Left + col - 1;
    if (width == 2 && col == last) {
      PutScreenCell(sx, sy, {U' ', attr});  // half a character would break the frame
      ++col;
      break;
    }
    PutScreenCell(sx, sy, {ch, attr});
    // The right half gets a marker cell. It fits, since a wide character at the last column was
    // handled above.
    if (width == 2) PutScreenCell(sx + 1, sy, {WideTail, attr});
    col += width;
  }
  // Counts cells, not characters: one narrow and one wide character give 3, and a blank put in for
  // a cut character counts as 1.
  return col - x;
}

void WindowStack::FillCharsAt(int x, int y, int count, uint8_t ch, uint8_t attr) {
  const Region& r = con_.GetRegion();
  if (x < 1 || y < 1 || x > r.Width() || y > r.Height()) return;
  // A count of 0 or less passes through and the loop writes nothing.
  count = std::min(count, r.Width() - x + 1);
  for (int i = 0; i < count; ++i) PutScreen(r.Left + x - 1 + i, r.Top + y - 1, ch, attr);
}

}  // namespace wx
