#include "pager.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "terminal_io.h"

namespace wx::pgp {
namespace {

constexpr char MorePrompt[] = "-- More --";
constexpr char DonePrompt[] = "Done...hit any key";
constexpr unsigned char Escape = 0x1B;

}  // namespace

Pager::Pager(const CommandLine& c) {
  if (!c.More || c.Batchmode || !isatty(STDOUT_FILENO)) return;
  tty_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 3 && ws.ws_col > 0) {
    // One row for the prompt and one of the last screenful left in view.
    rowsPerPage_ = ws.ws_row - 2;
    columns_ = ws.ws_col;
  }
}

Pager::~Pager() {
  if (tty_ >= 0) close(tty_);
}

bool Pager::Say(const std::string& text) {
  if (tty_ < 0) {
    wx::pgp::Say(text);
    return true;
  }
  if (stopped_) return false;
  std::string chunk;
  for (char ch : text) {
    // A character begins a screen row at the start of a line, or when it wraps.
    const bool wraps = column_ == columns_ && ch != '\n';
    if (column_ == 0 || wraps) {
      if (rows_ >= rowsPerPage_) {
        wx::pgp::Say(chunk);
        chunk.clear();
        if (!WaitForKey(MorePrompt)) {
          stopped_ = true;
          return false;
        }
        rows_ = 0;
      }
      ++rows_;
      if (wraps) column_ = 0;
    }
    chunk += ch;
    column_ = ch == '\n' ? 0 : column_ + 1;
  }
  wx::pgp::Say(chunk);
  return true;
}

void Pager::Finish() {
  if (tty_ < 0 || stopped_) return;
  if (column_ != 0) wx::pgp::Say("\n");
  WaitForKey(DonePrompt);
  stopped_ = true;
}

bool Pager::WaitForKey(const char* prompt) {
  std::cout << std::flush;
  termios saved{};
  const bool haveMode = tcgetattr(tty_, &saved) == 0;
  if (haveMode) {
    // One key, unseen; Ctrl-C still interrupts.
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_, TCSANOW, &raw);
  }
  const std::string shown = prompt;
  (void)!write(tty_, shown.data(), shown.size());
  unsigned char key = 0;
  ssize_t n;
  do {
    n = read(tty_, &key, 1);
  } while (n < 0 && errno == EINTR && !Interrupted());
  // The rest of a key's escape sequence goes with it.
  tcflush(tty_, TCIFLUSH);
  if (haveMode) tcsetattr(tty_, TCSANOW, &saved);
  std::string erase(shown.size() + 2, ' ');
  erase.front() = erase.back() = '\r';
  (void)!write(tty_, erase.data(), erase.size());
  ThrowIfInterrupted();
  // At the end of input there is nobody left to read on.
  return n == 1 && key != 'q' && key != 'Q' && key != Escape;
}

}  // namespace wx::pgp
