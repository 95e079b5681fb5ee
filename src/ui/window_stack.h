// The window stack: framed, shadowed windows drawn over the screen, each saving the cells
// it covers and the console state it found, strictly nested. Frames, titles, shadows and
// the saved cells are written straight into the screen cells, never through text output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/console.h"

namespace wx {

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using FrameSet = std::array<uint8_t, 8>;

// The frame of a FrameStyle: 1 single, 2 double sides, 3 double, 4 double top, 5 block;
// any other value eight blanks (0xFF).
const FrameSet& FrameSetFor(int style);
// The message editor's frame, open on the left.
extern const FrameSet OpenLeftFrame;

class WindowStack {
 public:
  // Starts the window system: shadows on, FrameStyle 1, ExplodeDelay 0, blinking on.
  explicit WindowStack(Console& con);
  ~WindowStack();
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  // Outer rectangle in screen coordinates, frame included. On success the region is the
  // rectangle plus the shadow, the cursor at its top-left and the attribute unchanged. On
  // false (no memory, or a rectangle that is not on the screen) nothing changed.
  bool OpenWindow(int x1, int y1, int x2, int y2, uint8_t titleAttr, uint8_t frameAttr,
                  std::string_view title);
  // Puts back the cells, region, cursor and attribute of the top window; false when none.
  bool CloseWindow();
  // Redraws the top window's border (the current region less its shadow) and title.
  void FrameWindow(const FrameSet& frame, std::string_view title, uint8_t titleAttr,
                   uint8_t frameAttr);

  // Puts back count cells of the top window's top edge from window column x on, as its
  // frame and title were last drawn (a field written over the edge goes, the title stays).
  void RestoreTopEdge(int x, int count);

  // Cells at a region position, the cursor and the text attribute untouched; nothing when
  // the start is outside the region, cut at its right edge.
  void WriteStrAt(int x, int y, std::string_view s, uint8_t attr);
  void FillCharsAt(int x, int y, int count, uint8_t ch, uint8_t attr);
  // Unicode text the same way (see Console::WriteChars), a double-width character that
  // would be cut at the right edge as a blank. Returns the cells written.
  int WriteCharsAt(int x, int y, std::u32string_view s, uint8_t attr, int maxCells = ScreenCols);

  int Count() const { return count_; }

  uint8_t ExplodeDelay() const { return explodeDelay_; }
  void SetExplodeDelay(uint8_t ms) { explodeDelay_ = ms; }
  uint8_t FrameStyle() const { return frameStyle_; }
  void SetFrameStyle(uint8_t style) { frameStyle_ = style; }
  bool ShadowOn() const { return shadowOn_; }
  void SetShadowOn(bool on) { shadowOn_ = on; }
  static constexpr uint8_t ShadowMask = 0x07;
  // A title longer than this is cut (and to the width inside the frame); it stands
  // centred in the top edge.
  static constexpr size_t MaxTitle = 63;

 private:
  struct WindowRecord;
  void Shade(int x1, int y1, int x2, int y2);
  void DrawFrame(int x1, int y1, int x2, int y2, const FrameSet& frame, std::string_view title,
                 uint8_t titleAttr, uint8_t frameAttr);
  void DrawWindow(int x1, int y1, int x2, int y2, const WindowRecord& w);
  void KeepTopEdge(WindowRecord& w, int x1, int x2, int y);
  void PutScreen(int x, int y, uint8_t ch, uint8_t attr);  // a code page 437 byte
  void PutScreenCell(int x, int y, const Cell& cell);

  Console& con_;
  std::unique_ptr<WindowRecord> top_;
  int count_ = 0;
  bool shadowOn_ = true;
  uint8_t frameStyle_ = 1;
  uint8_t explodeDelay_ = 0;
};

}  // namespace wx
