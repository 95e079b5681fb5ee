// The real terminal on stdin and stdout. It starts in plain mode: the normal screen,
// written line by line, with keys read one by one (non-canonical, no echo), as the
// start-up gate needs (no keyboard signals: Ctrl-C is a key with Ctrl held). EnterFullScreen()
// switches to what the window system needs: raw input (Ctrl-C, Ctrl-Z and Ctrl-S arrive as keys),
// the alternate screen, autowrap off, mouse reporting, and the renderer presenting the cell buffer.
// Every way out of the process gives the terminal back as it was (tty_restore.h).
//
// A terminal of 80 x 24 shows the screen without its title row; a larger one than 80 x 25
// shows it centred (mouse reports are taken back to the screen's cells; a child program
// draws into the screen, so it moves with it). A terminal smaller than 80 x 24 shows a
// notice instead of the screen until it is large enough again. Esc, Q and Ctrl-C there
// leave the program (SizeNoticeLeft is thrown out of ReadEvent); other keys typed at the
// notice are dropped.
#pragma once

#include <termios.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/input_decoder.h"
#include "platform/renderer.h"
#include "platform/terminal.h"
#include "platform/terminal_caps.h"

namespace wx {

// nullopt when stdin and stdout are both terminals, else the reason, for the one line on
// stderr (the caller ends the program with exit code 1).
std::optional<std::string> CheckInteractiveTerminal();

// The terminal cannot be taken (its settings cannot be read, no descriptor is left): the
// line to show on stderr once nothing of the terminal is left.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TtyTerminal : public Terminal {
 public:
  // Takes the terminal in plain mode; throws std::runtime_error when stdin or stdout is
  // not a terminal or another TtyTerminal exists. Colours, mouse reporting and the
  // alternate screen are used as far as caps has them; the screen is written in the
  // locale's character set.
  explicit TtyTerminal(const TerminalCaps& caps = TerminalCapsFromEnvironment());
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void EnterFullScreen();
  // Back to plain mode on the normal screen, as before EnterFullScreen().
  void LeaveFullScreen();
  bool FullScreen() const { return fullScreen_; }
  // Plain mode: code page 437 text on the normal screen as it stands; LF ends a line,
  // CR and BS act as they do. Ignored in full-screen mode.
  void WritePlain(std::string_view cp437Text);
  // Plain mode: the foreground colour (a DOS colour 0-15) for what follows, a move to a
  // column of the current line (1-based), the cursor shown or hidden, colours reset.
  void PlainColor(int dosColor);
  void PlainToColumn(int col);
  void PlainCursor(bool visible);
  void PlainResetColors();

  // In plain mode the buffer is only remembered, for the first full-screen paint.
  void Present(const ScreenBuffer& screen) override;
  void Bell() override;
  bool ReadEvent(InputEvent& event, int timeoutMs) override;
  void DiscardInput() override;
  bool MousePresent() const override { return fullScreen_ && caps_.Mouse; }
  bool Monochrome() const override { return !caps_.Colors; }
  std::vector<int> InputFds() const override { return {0, wakePipe_[0]}; }  // stdin, signals
  int InputDueMs() override;
  // The Linux console can tell (TIOCLINUX); other terminals cannot.
  std::optional<HeldModifiers> QueryHeldModifiers() override;
  int FirstShownRow() const override { return place_.FirstRow; }

 private:
  void ApplyMode();
  void HandleSignals();
  void CheckSize();
  void Repaint();
  void Write(std::string_view bytes);
  void FillDecoder(int waitMs);
  bool ToScreenCell(InputEvent& event) const;  // a mouse report in the screen's cells  // waits at most waitMs (-1: no limit) for input, decodes it

  TerminalCaps caps_;
  std::string enter_;  // the bytes that enter full-screen mode on this terminal
  std::string leave_;  // and leave it (read by the signal handlers: never changed)
  std::array<std::string, 256> glyphs_;  // code page 437 in the locale's character set
  termios original_{};
  bool fullScreen_ = false;
  bool tooSmall_ = false;
  int smallCols_ = 0, smallRows_ = 0;  // the size the notice was shown for
  bool leaveAsked_ = false;             // Esc, Q or Ctrl-C at the notice
  void KeysAtNotice(std::string_view keys);
  void TakeKeysAtNotice();
  int wakePipe_[2] = {-1, -1};
  Renderer renderer_;
  Renderer::Placement place_;
  bool marginsAsked_ = false;
  InputDecoder decoder_;
  std::optional<ScreenBuffer> screen_;
  std::optional<uint64_t> escapeDeadlineMs_;  // when a pending lone Esc becomes a key
};

}  // namespace wx
