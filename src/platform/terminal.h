// What the user interface needs of a terminal: present the cell buffer, deliver decoded
// input events. The real terminal (tty_terminal) and the in-memory test terminal
// (test_terminal) implement it; nothing above platform/ knows which one it has.
#pragma once

#include <optional>
#include <vector>

#include "platform/input_event.h"
#include "platform/screen_buffer.h"

namespace wx {

struct HeldModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// Thrown out of a terminal's wait when the user leaves the notice of a terminal smaller
// than 80 x 24 (Esc, Q or Ctrl-C there): the run ends, unwinding as after any other end.
struct SizeNoticeLeft {
  int Cols = 0;
  int Rows = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the buffer (cells and cursor); a real terminal sends only what changed.
  virtual void Present(const ScreenBuffer& screen) = 0;
  // Waits at most timeoutMs (Forever: until one comes) for the next event; false when
  // none came.
  virtual bool ReadEvent(InputEvent& event, int timeoutMs) = 0;
  static constexpr int Forever = -1;
  // For a caller that waits on descriptors of its own as well (a child program's output):
  // descriptors that become readable when ReadEvent may have something, and how long it
  // may wait on them before calling ReadEvent(0) again (Forever: no limit). No
  // descriptors: the terminal cannot be waited on, so it is asked every few milliseconds.
  virtual std::vector<int> InputFds() const { return {}; }
  virtual int InputDueMs() { return Forever; }
  // Rings the terminal's bell (with the next screen it is shown).
  virtual void Bell() {}
  // Drops every decoded event and every pending undecoded byte.
  virtual void DiscardInput() = 0;
  // Whether a mouse can report (an interactive terminal with mouse reporting).
  virtual bool MousePresent() const = 0;
  // Whether the terminal shows no colours (it has none, or NO_COLOR asks for none): the
  // screens then use the monochrome colour set.
  virtual bool Monochrome() const { return false; }
  // The modifiers held right now, where the terminal can tell without a key (the Linux
  // console); nullopt elsewhere.
  virtual std::optional<HeldModifiers> QueryHeldModifiers() { return std::nullopt; }
  // The first screen row the terminal shows: 2 on a terminal of 24 rows, which leaves out
  // the title row (a child program then gets the 24 rows below it), else 1.
  virtual int FirstShownRow() const { return 1; }
};

}  // namespace wx
