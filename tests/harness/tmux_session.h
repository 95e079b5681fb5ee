// Runs a program of the project in a real terminal for end-to-end tests: a detached tmux
// session on a server of its own (-L, a unique socket name), 80 x 25 with no status
// line and a short escape-time. Keys go in with send-keys; the screen comes back with
// capture-pane, as text or with its colours. To read what a program left on the screen
// after it ended, keep the pane's shell alive ("prog; echo done; sleep 60"): tmux wipes
// a dead pane's screen.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "harness/terminal_replay.h"

namespace wx::test {

class TmuxSession {
 public:
  // Starts `command` through /bin/sh -c in the session. Throws std::runtime_error when
  // tmux cannot start it.
  explicit TmuxSession(const std::string& command, int cols = ScreenCols, int rows = ScreenRows);
  ~TmuxSession();  // kills the session's server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool Available();  // tmux is installed

  // Key names as tmux knows them: "Up", "C-c", "M-a", "F1", "S-Up", "Enter", "Escape".
  void SendKeys(std::initializer_list<std::string> keys);
  void SendText(const std::string& text);    // typed as it stands (send-keys -l)
  void SendBytes(const std::string& bytes);  // raw bytes (send-keys -H), e.g. mouse reports
  void Resize(int cols, int rows);

  // Waits until the screen shows `text`; false after timeoutMs.
  bool WaitForText(const std::string& text, int timeoutMs = 5000);
  // The pane's text, one line per row (trailing blanks kept).
  std::string Capture();
  std::vector<std::string> CaptureLines();
  // The pane read through a terminal emulator: cells in code page 437 with their DOS
  // attributes (what capture-pane -e gives, replayed), and tmux's cursor.
  VtermSnapshot CaptureCells();
  // A tmux format about the pane, e.g. "#{cursor_x},#{cursor_y}" or "#{alternate_on}".
  std::string Query(const std::string& format);

  void Kill();  // ends the server now (the destructor does it too)

  // Runs tmux with these arguments on this session's server; returns its stdout.
  std::string Tmux(const std::vector<std::string>& args, int* exitCode = nullptr);

 private:
  std::string socket_;
  std::string dir_;
  bool alive_ = false;
};

}  // namespace wx::test
