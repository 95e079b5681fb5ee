// The in-memory terminal of the tests: a script of input events (each may wait for a
// moment of test time) and the last presented screen. Waiting for input advances the
// test clock; a routine that waits on an empty script for too long throws, so a test
// that forgot a key fails instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/terminal.h"
#include "doubles/test_clock.h"

namespace wx {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the test's input script ran out") {}
};

class TestTerminal : public Terminal {
 public:
  explicit TestTerminal(TestClock& clock) : clock_(clock) {}

  void Present(const ScreenBuffer& screen) override;
  bool ReadEvent(InputEvent& event, int timeoutMs) override;
  void DiscardInput() override;
  bool MousePresent() const override { return mouse_present_; }
  void Bell() override { ++bells_; }
  int Bells() const { return bells_; }
  std::optional<HeldModifiers> QueryHeldModifiers() override { return held_; }

  // Script. Each event is due at the test time given (default: at once).
  void Push(const InputEvent& event, uint64_t atMs = 0);
  void Key(uint16_t code, bool shift = false, bool ctrl = false, bool alt = false);
  void Keys(std::initializer_list<uint16_t> codes);
  void Type(const std::string& text);  // each byte as a character key (code page 437)
  // Each character as the terminal's decoder gives it (one without a code page 437 form
  // as key::OtherChar with its Unicode).
  void TypeChars(std::u32string_view text);
  void MousePress(int button, int col, int row, uint64_t atMs = 0);
  void MouseDrag(int button, int col, int row, uint64_t atMs = 0);
  void MouseRelease(int button, int col, int row, uint64_t atMs = 0);
  void Click(int button, int col, int row);  // press and release
  // Held back until a presented screen shows text (code page 437) somewhere: keys for a
  // child program's prompt, typed only once the prompt is there.
  void PushWhenShown(const InputEvent& event, const std::string& text);
  void TypeWhenShown(const std::string& keys, const std::string& text);
  size_t Pending() const { return script_.size(); }

  void SetMousePresent(bool present) { mouse_present_ = present; }
  // As a terminal of 24 rows, which shows the screen from row 2.
  void SetFirstShownRow(int row) { first_shown_row_ = row; }
  int FirstShownRow() const override { return first_shown_row_; }
  void SetHeldModifiers(std::optional<HeldModifiers> held) { held_ = held; }
  // How much test time a routine may wait on an empty script before ScriptExhausted.
  void SetIdleLimitMs(uint64_t ms) { idle_limit_ms_ = ms; }

  const ScreenBuffer& Presented() const { return presented_; }
  int PresentCount() const { return present_count_; }
  // Called with every presented screen (a test that replays the frames elsewhere).
  void OnPresent(std::function<void(const ScreenBuffer&)> f) { on_present_ = std::move(f); }
  // How often a routine waited for input (reads that may wait: a timeout other than 0).
  int Waits() const { return waits_; }

 private:
  struct Scripted {
    InputEvent event;
    uint64_t at_ms;
    std::string when_shown;
  };
  bool Shows(const std::string& text) const;
  TestClock& clock_;
  std::deque<Scripted> script_;
  ScreenBuffer presented_;
  int present_count_ = 0;
  int waits_ = 0;
  int bells_ = 0;
  std::function<void(const ScreenBuffer&)> on_present_;
  bool mouse_present_ = true;
  int first_shown_row_ = 1;
  std::optional<HeldModifiers> held_;
  uint64_t idle_limit_ms_ = 10ull * 60 * 1000;
  uint64_t idle_ms_ = 0;
};

}  // namespace wx
