/*
 * Plays a queue of scripted input events against a test clock, so waiting costs no real time. The
 * pushing methods append to the queue, and ReadEvent takes from its front only, moving the clock
 * forward by the time the wait would have lasted. Present keeps the last screen, which decides
 * when an event held back for a text may go out.
 */
#include "doubles/test_terminal.h"

#include "platform/cp437.h"
#include "platform/input_decoder.h"

#include <algorithm>

namespace wx {

void TestTerminal::Present(const ScreenBuffer& screen) {
  presented_ = screen;
  ++present_count_;
  if (on_present_) on_present_(screen);
}

bool TestTerminal::ReadEvent(InputEvent& event, int timeoutMs) {
  if (timeoutMs != 0) ++waits_;
  // Waiting for ever on nothing that can come is waiting past the idle limit.
  const bool forever = timeoutMs < 0;
  // One endless wait counts as limit + 1, so on an empty script it throws at the first read.
  const uint64_t timeout =
      forever ? idle_limit_ms_ + 1 : static_cast<uint64_t>(std::max(timeoutMs, 0));
  if (!script_.empty() && !script_.front().when_shown.empty()) {
    if (!Shows(script_.front().when_shown)) {
      if (forever) throw ScriptExhausted();
      clock_.Advance(timeout);
      return false;
    }
    // Once the text has been seen the event stays released, even if a later screen no longer shows
    // it.
    script_.front().when_shown.clear();
  }
  if (!script_.empty()) {
    const uint64_t due = script_.front().at_ms;
    if (due > clock_.NowMs()) {
      // Due at 500 with the clock at 200: a timeout of 100 moves it to 300 and returns false, one
      // of 1000 moves it to 500 and delivers.
      const uint64_t wait =
          forever ? due - clock_.NowMs() : std::min(timeout, due - clock_.NowMs());
      clock_.Advance(wait);
      if (due > clock_.NowMs()) return false;
    }
    event = script_.front().event;
    script_.pop_front();
    idle_ms_ = 0;
    return true;
  }
  clock_.Advance(timeout);
  // A poll with timeout 0 still counts as 1 ms, so a loop that only polls reaches the limit too.
  idle_ms_ += std::max<uint64_t>(timeout, 1);
  if (idle_ms_ > idle_limit_ms_) throw ScriptExhausted();
  return false;
}

void TestTerminal::DiscardInput() {
  // Only what is due now has "been typed"; later events are still to come.
  while (!script_.empty() && script_.front().at_ms <= clock_.NowMs()) script_.pop_front();
}

// Events keep the order of the calls, not of their times: an earlier atMs pushed later waits
// behind the front one.
void TestTerminal::Push(const InputEvent& event, uint64_t atMs) {
  script_.push_back({event, atMs, {}});
}

void TestTerminal::PushWhenShown(const InputEvent& event, const std::string& text) {
  script_.push_back({event, 0, text});
}

void TestTerminal::TypeWhenShown(const std::string& keys, const std::string& text) {
  bool first = true;
  for (unsigned char c : keys) {
    InputEvent e = InputEvent::Key(c == '\r' ? 0x0D00 : static_cast<uint16_t>(c << 8));
    e.Unicode = c == '\r' ? 0 : (c < 0x80 ? c : 0);
    // Only the first key carries the text; the others are held simply by standing behind it.
    script_.push_back({e, 0, first ? text : std::string()});
    first = false;
  }
}

bool TestTerminal::Shows(const std::string& text) const {
  // The cells are joined without row breaks, so a text running on from one row into the next
  // matches as well.
  std::string screen(ScreenCells, ' ');
  for (size_t k = 0; k < screen.size(); ++k) screen[k] = static_cast<char>(Cp437Shown(presented_.Cells[k].Ch));
  return screen.find(text) != std::string::npos;
}

void TestTerminal::Key(uint16_t code, bool shift, bool ctrl, bool alt) {
  Push(InputEvent::Key(code, shift, ctrl, alt));
}

void TestTerminal::Keys(std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) Key(c);
}

void TestTerminal::Type(const std::string& text) {
  for (unsigned char c : text) {
    // The byte goes in the high half of the key code: 'A' (0x41) gives 0x4100.
    InputEvent e = InputEvent::Key(static_cast<uint16_t>(c << 8));
    e.Unicode = c < 0x80 ? c : 0;
    Push(e);
  }
}

void TestTerminal::TypeChars(std::u32string_view text) {
  for (char32_t ch : text) Push(CharacterKey(ch, false, false, false));
}

void TestTerminal::MousePress(int button, int col, int row, uint64_t atMs) {
  Push(InputEvent::Mouse(InputEvent::Type::MousePress, button, col, row), atMs);
}

void TestTerminal::MouseDrag(int button, int col, int row, uint64_t atMs) {
  Push(InputEvent::Mouse(InputEvent::Type::MouseDrag, button, col, row), atMs);
}

void TestTerminal::MouseRelease(int button, int col, int row, uint64_t atMs) {
  Push(InputEvent::Mouse(InputEvent::Type::MouseRelease, button, col, row), atMs);
}

void TestTerminal::Click(int button, int col, int row) {
  MousePress(button, col, row);
  MouseRelease(button, col, row);
}

}  // namespace wx
