// The program runner on the real terminal, for the end-to-end test in tmux: runs the
// program named by its first argument under the execution view, then waits for a key.
#include "pgprun/program_runner.h"
#include "platform/clock.h"
#include "platform/tty_terminal.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/ui.h"
#include "ui/wait_key.h"
#include "ui/window_stack.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  wx::SystemClock clock;
  wx::TtyTerminal term;
  term.EnterFullScreen();
  wx::Console con(term, clock);
  wx::InputPump pump(con);
  wx::Keyboard kbd(pump);
  wx::Mouse mouse(pump);
  wx::WindowStack windows(con);
  wx::ColorSet colors;
  wx::Ui ui{con, kbd, mouse, windows, colors, {}};
  const int result = wx::RunProgram(con, argv[1], {" -sa -z secret WENDAX.TMP", {"-sa"}}, "Sign message");
  con.WriteLine("result " + std::to_string(result));
  wx::WaitAnyKey(ui);
  return 0;
}
