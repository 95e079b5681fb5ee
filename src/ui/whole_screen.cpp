// Saving, restoring (plainly or with a wipe effect), dimming and reading the whole screen.
// These work on the cells directly, never through text output.
#include <new>
#include <random>

#include "ui/console.h"

#include "platform/cp437.h"

namespace wx {

// Keeps one copy of the screen and the cursor position; a later save replaces it. When memory runs
// out no copy is left, and saveFailed_ tells the restore why.
void Console::SaveScreen() {
  saveFailed_ = false;
  try {
    saved_ = std::make_unique<SavedScreen>(SavedScreen{screen_, cx_, cy_});
  } catch (const std::bad_alloc&) {
    saved_.reset();
    saveFailed_ = true;
    // The message moves the cursor, so its position is put back afterwards.
    const int cx = cx_, cy = cy_;
    WriteLine("Not enough memory");
    cx_ = cx;
    cy_ = cy;
    SyncCursor();
  }
}

// Ends a restore by dropping the copy, so each save serves one restore. The position comes by
// value and outlives the reset.
void Console::FinishRestore(int cx, int cy) {
  saved_.reset();
  GotoXY(cx, cy);
}

void Console::RestoreScreen() {
  if (!saved_) {
    if (saveFailed_) GotoXY(cx_, cy_);
    return;
  }
  // The cursor state in force now survives the restore; only the cells and the position come from
  // the copy.
  const CursorState cursor = screen_.Cursor;
  screen_.Cells = saved_->Cells.Cells;
  screen_.Cursor = cursor;
  FinishRestore(saved_->Cx, saved_->Cy);
}

void Console::RestoreScreenWiped() {
  if (!saved_) {
    RestoreScreen();
    return;
  }
  std::minstd_rand rng(clock_.RandomSeed());
  // 0 uncovers rows from the bottom, 1 from the top, 2 columns from the right, 3 from the left. At
  // 5 ms a column, 80 columns take about 400 ms.
  const int effect = static_cast<int>(rng() % 4);
  const auto& from = saved_->Cells;
  auto copyRow = [&](int y) {
    for (int x = 1; x <= ScreenCols; ++x) screen_.At(x, y) = from.At(x, y);
  };
  auto copyCol = [&](int x) {
    for (int y = 1; y <= ScreenRows; ++y) screen_.At(x, y) = from.At(x, y);
  };
  switch (effect) {
    case 0:
      for (int y = ScreenRows; y >= 1; --y) copyRow(y), Delay(10);
      break;
    case 1:
      for (int y = 1; y <= ScreenRows; ++y) copyRow(y), Delay(10);
      break;
    case 2:
      for (int x = ScreenCols; x >= 1; --x) copyCol(x), Delay(5);
      break;
    default:
      for (int x = 1; x <= ScreenCols; ++x) copyCol(x), Delay(5);
      break;
  }
  FinishRestore(saved_->Cx, saved_->Cy);
}

// Changes attributes only, never characters. Cells outside the screen are skipped: first -3 with
// count 5 touches cells 0 and 1.
void Console::DimCells(int first, int count, uint8_t attr) {
  for (int k = first; k < first + count && k < ScreenCells; ++k)
    if (k >= 0) screen_.Cells[static_cast<size_t>(k)].Attr = attr;
}

uint8_t Console::ScreenCharAt(int x, int y) const {
  return ScreenBuffer::OnScreen(x, y) ? Cp437Shown(screen_.At(x, y).Ch) : ' ';
}

char32_t Console::ScreenUnicodeAt(int x, int y) const {
  return ScreenBuffer::OnScreen(x, y) ? screen_.At(x, y).Ch : U' ';
}

std::string Console::ScreenText() const {
  // One code page 437 byte per cell, with no line breaks between rows.
  std::string text(ScreenCells, ' ');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>(Cp437Shown(screen_.Cells[k].Ch));
  return text;
}

std::string Console::SavedScreenText() const {
  // Empty without a copy, so it has to be asked before the restore.
  if (!saved_) return {};
  std::string text(ScreenCells, ' ');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>(Cp437Shown(saved_->Cells.Cells[k].Ch));
  return text;
}

}  // namespace wx
