// The window demo on the real terminal, for the end-to-end test in tmux.
#include "platform/clock.h"
#include "platform/tty_terminal.h"
#include "tests/e2e/window_demo.h"

int main() {
  wx::SystemClock clock;
  wx::TtyTerminal term;  // gives the terminal back when it goes
  term.EnterFullScreen();
  wx::test::RunWindowDemo(term, clock);
  return 0;
}
