// Runs a child program synchronously on a pseudo-terminal of 80 x 25 (of the 24 rows
// below the title row where the terminal shows only those), the way DOS
// programs wrote straight onto our screen: the child sees our cells (replayed into
// libvterm), its output is emulated into the same ScreenBuffer and presented while it
// runs, and our keys reach it as an xterm would send them. When it ends, the cells it
// left are the screen, so later code can read what it wrote ("Bad signature from").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/terminal.h"

namespace wx {

struct ChildResult {
  int Status = -1;  // the exit status 0..255, or -1 when the child could not start
  int Error = 0;    // errno of the failed start (ENOENT, EACCES, ...), 0 otherwise
  int Signal = 0;   // the signal that ended the child (Status is then 128 + it), else 0
};

struct ChildOptions {
  // The DOS attribute the child's default colours stand for.
  uint8_t TextAttr = 0x07;
  // How long to keep reading the pty after the child was reaped: a grandchild may hold
  // it open, so its end (EIO) is not waited for.
  int DrainMs = 100;
};

// Starts program (a path, run directly: never through a shell, no PATH search) with
// argv[0] = program and then args, the parent's environment with TERM=xterm, on a pty in
// cooked mode. Returns when the child has ended. A child killed by a signal gives
// 128 + the signal's number, as a shell would report it.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     ScreenBuffer& screen, Terminal& terminal, const ChildOptions& options = {});

// For the handler of a signal that ends the program: ends the child that RunChild is
// running, if any (SIGTERM to its process group, SIGKILL after a second), and reaps it,
// so that it writes nothing more once the run's files are removed. Async-signal-safe.
void EndRunningChild();

}  // namespace wx
