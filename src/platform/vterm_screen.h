// The screen a child program writes to: a libvterm terminal of 80 x 25 (or of the rows
// from firstRow down, the rows the user sees) that starts out holding our cells and cursor, so that the child's output lands below what we showed and
// scrolls the whole screen, as it did when the child wrote straight to video memory.
// Its cells are read back as code page 437 bytes and DOS attributes; our keys are encoded
// for the child the way an xterm would send them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/input_event.h"
#include "platform/screen_buffer.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace wx {

class VtermScreen {
 public:
  // Bytes libvterm sends towards the child (encoded keys, answers to cursor queries).
  using Output = std::function<void(const char* bytes, size_t len)>;

  // textAttr is the DOS attribute the child's default colours stand for; the child's
  // terminal covers the screen rows from firstRow to the last.
  VtermScreen(const ScreenBuffer& start, uint8_t textAttr, Output output, int firstRow = 1);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // The child's output, any bytes at all. Plain text that scrolls off the screen within
  // one call is not emulated (see the .cpp): hand over big pieces when there are. The
  // start of a colour change at the end of a piece waits for the next one.
  void Feed(const char* bytes, size_t len);
  void Feed(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }
  // Our cells and cursor position as libvterm holds them now; the cursor's visibility
  // follows the child, its shape stays ours.
  void CopyTo(ScreenBuffer& screen) const;
  // One of our keys, sent to the child; mouse events and keys without a meaning for a
  // terminal are dropped.
  void SendKey(const InputEvent& event);

 private:
  struct Callbacks;  // libvterm's callbacks, in the .cpp
  friend struct Callbacks;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  uint8_t textAttr_;
  Output output_;
  int top_ = 0;  // screen rows above the child's first row
  bool cursorVisible_ = true;
  // Nothing but text, CR, LF, tab, backspace, bell and colour changes came from the child
  // so far, so the terminal is still in the state the replay left (scroll region, modes)
  // but for the pen.
  bool plain_ = true;
  unsigned char lastByte_ = 0;
  std::string carry_;  // the start of a colour change that the next piece completes
};

// The escape sequences that draw the buffer on an xterm-like terminal: each row from its
// first column with SGR and UTF-8, autowrap off while drawing, then default colours,
// autowrap on and the cursor (position and visibility) as the buffer has it. Rows above
// firstRow are left out; the rest are drawn from the terminal's first row.
std::string ReplaySequence(const ScreenBuffer& screen, int firstRow = 1);

}  // namespace wx
