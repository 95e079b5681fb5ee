#include "platform/tty_terminal.h"

#include <fcntl.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/late_close.h"
#include "platform/locale_text.h"
#include "platform/tty_restore.h"

namespace wx {

namespace {

// Mouse reporting: buttons, drags, SGR reports; and off again.
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char AlternateOn[] = "\x1b[?1049h";
constexpr char AlternateOff[] = "\x1b[?1049l";
constexpr char MarginsOff[] = "\x1b[?69l";  // no left and right margins (DECLRMM)
// Leaving plain mode (the start-up gate hides the cursor during its countdown).
constexpr char LeavePlain[] = "\x1b[0m\x1b[?25h";

bool OnLinuxConsole() {
  const char* term = std::getenv("TERM");
  return term && std::strncmp(term, "linux", 5) == 0;
}

// Whether erased cells keep the current background, as xterm (and its kin) and the Linux
// console do. GNU screen erases in the default colours unless told otherwise, and tmux
// loses the background of cells erased past the end of what a line held.
bool ErasesInBackground() {
  if (std::getenv("TMUX") || std::getenv("STY")) return false;
  const char* term = std::getenv("TERM");
  return term && (std::strncmp(term, "xterm", 5) == 0 || std::strncmp(term, "linux", 5) == 0);
}

std::atomic<bool> g_instance{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_continued{false};
std::atomic<int> g_wake_fd{-1};

void OnWakeSignal(int sig) {
  const int savedErrno = errno;
  (sig == SIGCONT ? g_continued : g_resized).store(true);
  const int fd = g_wake_fd.load();
  if (fd >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(fd, &b, 1);
  }
  errno = savedErrno;
}

uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace

std::optional<std::string> CheckInteractiveTerminal() {
  const bool in = isatty(STDIN_FILENO), out = isatty(STDOUT_FILENO);
  if (in && out) return std::nullopt;
  const char* which = !in && !out ? "standard input and output are not a terminal"
                      : !in       ? "standard input is not a terminal"
                                  : "standard output is not a terminal";
  return std::string(which) + "; run it in a terminal of at least 80 x 24";
}

// What the renderer may use on this terminal.
static Renderer::Features RendererFeatures(const TerminalCaps& caps,
                                           const std::array<std::string, 256>& glyphs) {
  Renderer::Features f;
  f.Shapes = OnLinuxConsole() ? Renderer::CursorShapes::LinuxConsole
                              : Renderer::CursorShapes::Decscusr;
  f.EraseBlanks = caps.EraseChars && ErasesInBackground();
  f.ScrollRows = caps.ScrollRows;
  f.ScrollCounts = caps.ScrollCounts;
  f.BackgroundErase = caps.BackgroundErase && ErasesInBackground();
  f.ColumnMoves = caps.ColumnMoves;
  f.Colors = caps.Colors ? Renderer::ColorMode::Colours16 : Renderer::ColorMode::Monochrome;
  f.Dim = caps.Dim;
  f.Glyphs = glyphs;
  f.Charset = TerminalCharsetName(LocaleCharset());
  return f;
}

TtyTerminal::TtyTerminal(const TerminalCaps& caps)
    : caps_(caps),
      enter_(std::string(caps.AlternateScreen ? AlternateOn : "") + "\x1b[?7l" +  // no autowrap
             (caps.Mouse ? MouseOn : "")),
      // Default colours, autowrap on, the terminal's own cursor shape (the Linux console
      // has a sequence of its own) and the cursor shown.
      leave_(std::string(caps.Mouse ? MouseOff : "") + (OnLinuxConsole() ? "" : MarginsOff) +
             "\x1b[0m\x1b[?7h" +
             (OnLinuxConsole() ? "\x1b[?0c" : "\x1b[0 q") + "\x1b[?25h" +
             (caps.AlternateScreen ? AlternateOff : "")),
      glyphs_(GlyphsForCharset(LocaleCharset())),
      renderer_(RendererFeatures(caps, glyphs_)),
      decoder_(LocaleIsUtf8()) {
  if (auto error = CheckInteractiveTerminal()) throw TerminalRefused("wendax: " + *error);
  if (g_instance.exchange(true)) throw TerminalRefused("wendax: the terminal is taken twice");
  if (tcgetattr(STDIN_FILENO, &original_) != 0) {
    g_instance = false;
    throw TerminalRefused(std::string("wendax: cannot read the terminal settings: ") +
                             std::strerror(errno));
  }
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_instance = false;
    throw TerminalRefused(std::string("wendax: ") + std::strerror(errno));
  }
  g_wake_fd = wakePipe_[1];
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnWakeSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  tty_restore::Arm(STDIN_FILENO, STDOUT_FILENO, original_);
  tty_restore::SetLeaveSequence(LeavePlain);
  ApplyMode();
}

TtyTerminal::~TtyTerminal() {
  tty_restore::Disarm();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  g_wake_fd = -1;
  close(wakePipe_[0]);
  close(wakePipe_[1]);
  g_instance = false;
}

void TtyTerminal::ApplyMode() {
  termios t = original_;
  // Both modes read keys one by one, unechoed, with Enter as CR, and without keyboard
  // signals or flow control: Ctrl-C, Ctrl-\, Ctrl-Z and Ctrl-S are keys (at the start-up
  // gate, keys pressed with Ctrl held).
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
  if (fullScreen_) {
    // Raw: 8 bits, and output as sent (LF must move straight down for the renderer).
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | BRKINT | PARMRK | IGNBRK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  }
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void TtyTerminal::EnterFullScreen() {
  if (fullScreen_) return;
  fullScreen_ = true;
  ApplyMode();
  // Armed before the bytes go out, so a signal in between still leaves the mode.
  tty_restore::SetLeaveSequence(leave_.c_str());
  Write(enter_);
  // Whether the terminal has left and right margins: xterm answers, terminals that do
  // not know the question say nothing, and the Linux console is not asked (it has none),
  // nor a terminal whose rows cannot be moved anyway.
  if (!marginsAsked_ && !OnLinuxConsole() && caps_.ScrollRows) Write(InputDecoder::MarginsQuery);
  marginsAsked_ = true;
  renderer_.Invalidate();
  tooSmall_ = false;
  CheckSize();
  if (!tooSmall_) Repaint();
}

void TtyTerminal::LeaveFullScreen() {
  if (!fullScreen_) return;
  Write(leave_);
  tty_restore::SetLeaveSequence(LeavePlain);
  fullScreen_ = false;
  tooSmall_ = false;
  ApplyMode();
}

void TtyTerminal::WritePlain(std::string_view cp437Text) {
  if (fullScreen_) return;
  std::string out;
  for (unsigned char c : cp437Text) {
    if (c == '\n' || c == '\r' || c == '\b') {
      out += static_cast<char>(c);
    } else {
      out += glyphs_[c];
    }
  }
  Write(out);
}

void TtyTerminal::PlainColor(int dosColor) {
  if (fullScreen_ || !caps_.Colors) return;
  const int ansi = DosToAnsiColor(dosColor & 7);
  Write("\x1b[" + std::to_string((dosColor & 8) ? 90 + ansi : 30 + ansi) + "m");
}

void TtyTerminal::PlainToColumn(int col) {
  if (fullScreen_) return;
  Write(col > 1 ? "\r\x1b[" + std::to_string(col - 1) + "C" : std::string("\r"));
}

void TtyTerminal::PlainCursor(bool visible) {
  if (!fullScreen_) Write(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void TtyTerminal::PlainResetColors() {
  if (!fullScreen_) Write("\x1b[0m");
}

void TtyTerminal::Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; the hang-up ends the program
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void TtyTerminal::CheckSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    tooSmall_ = false;  // a terminal that does not say is taken at its word
    return;
  }
  const bool small = ws.ws_col < ScreenCols || ws.ws_row < ScreenRows - 1;
  if (!small) {
    Renderer::Placement place;
    if (ws.ws_row < ScreenRows) {
      place.FirstRow = 2;  // the title row carries the least
      place.RowOffset = -1;
    } else {
      place.RowOffset = (ws.ws_row - ScreenRows) / 2;
    }
    place.ColOffset = (ws.ws_col - ScreenCols) / 2;
    place.TerminalCols = ws.ws_col;
    place_ = place;
    renderer_.Place(place);
  }
  if (small) {
    // Each line is cut to the width; the second is left out of a one-row terminal.
    std::string notice = "Please make the terminal at least 80 x 24 (it is " +
                         std::to_string(ws.ws_col) + " x " + std::to_string(ws.ws_row) + ")";
    std::string how = "Esc or Q quits";
    notice.resize(std::min<size_t>(notice.size(), ws.ws_col));
    how.resize(std::min<size_t>(how.size(), ws.ws_col));
    Write("\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + notice + (ws.ws_row > 1 ? "\r\n" + how : ""));
    renderer_.Invalidate();
    smallCols_ = ws.ws_col;
    smallRows_ = ws.ws_row;
  }
  tooSmall_ = small;
}

void TtyTerminal::Repaint() {
  if (!screen_) return;
  renderer_.Invalidate();
  Write(renderer_.Render(*screen_));
}

void TtyTerminal::HandleSignals() {
  const bool continued = g_continued.exchange(false);
  const bool resized = g_resized.exchange(false);
  if (continued) ApplyMode();  // whoever stopped us may have changed the settings
  if (!fullScreen_ || !(continued || resized)) return;
  if (continued) Write(enter_);
  CheckSize();
  if (!tooSmall_) Repaint();  // after any resize the terminal may have moved things
}

void TtyTerminal::KeysAtNotice(std::string_view keys) {
  // Keys at the size notice go nowhere, but Esc (alone in its read: not the start of a
  // key's sequence), Q and Ctrl-C ask to leave the program.
  if (keys == "\x1b" || keys.find_first_of("qQ\x03") != std::string_view::npos)
    leaveAsked_ = true;
}

void TtyTerminal::TakeKeysAtNotice() {
  // The program may be busy (drawing, or a child's output) while the notice is shown:
  // what is typed meanwhile belongs to the notice, not to the screen that comes back.
  for (;;) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN)) return;
    char buf[4096];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got <= 0) return;  // a hang-up is noticed by the next wait
    KeysAtNotice(std::string_view(buf, static_cast<size_t>(got)));
    explicit_bzero(buf, static_cast<size_t>(got));
  }
}

void TtyTerminal::Present(const ScreenBuffer& screen) {
  HandleSignals();
  if (fullScreen_ && tooSmall_) TakeKeysAtNotice();
  if (const auto margins = decoder_.Margins()) renderer_.UseMargins(*margins);
  if (screen_ && *screen_ == screen) return;  // nothing changed: nothing to render
  screen_ = screen;
  if (!fullScreen_ || tooSmall_) return;
  Write(renderer_.Render(screen));
}

void TtyTerminal::Bell() {
  if (fullScreen_ && !tooSmall_) Write("\a");
}

void TtyTerminal::FillDecoder(int waitMs) {
  // Waiting for the user: the files freed late go now (what they freed is on the screen).
  if (waitMs != 0) late_close::CloseHeld();
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  if (poll(fds, 2, waitMs) <= 0) return;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (read(wakePipe_[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      if (tooSmall_) {
        KeysAtNotice(std::string_view(buf, static_cast<size_t>(got)));
      } else {
        decoder_.Push(buf, static_cast<size_t>(got));
      }
      // Keys may be a pass phrase on its way to a child: no copy stays on the stack.
      explicit_bzero(buf, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone (closed window, dropped ssh): end as on a hang-up.
      raise(SIGHUP);
    }
  }
}

bool TtyTerminal::ReadEvent(InputEvent& event, int timeoutMs) {
  const bool forever = timeoutMs < 0;
  const uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
  bool polled = false;  // stdin is looked at at least once, even with no time to wait
  for (;;) {
    HandleSignals();
    if (leaveAsked_) {
      leaveAsked_ = false;
      throw SizeNoticeLeft{smallCols_, smallRows_};
    }
    if (!tooSmall_) {
      switch (decoder_.Next(event)) {
        case InputDecoder::Result::Event:
          escapeDeadlineMs_.reset();
          if (!ToScreenCell(event)) continue;
          return true;
        case InputDecoder::Result::NeedMore:
          if (!escapeDeadlineMs_) escapeDeadlineMs_ = MonotonicMs() + decoder_.EscapeWaitMs();
          if (MonotonicMs() >= *escapeDeadlineMs_) {
            escapeDeadlineMs_.reset();
            if (decoder_.Force(event) == InputDecoder::Result::Event) return true;
            continue;
          }
          break;
        case InputDecoder::Result::Empty:
          escapeDeadlineMs_.reset();
          break;
      }
    }
    // A pending Esc that the caller's wait does not cover is decided by a later call.
    const uint64_t now = MonotonicMs();
    if (!forever && now >= deadline && polled) return false;
    if (forever && !escapeDeadlineMs_) {
      FillDecoder(-1);  // until input or a signal
    } else {
      uint64_t until = forever ? *escapeDeadlineMs_ : deadline;
      if (escapeDeadlineMs_) until = std::min(until, *escapeDeadlineMs_);
      FillDecoder(until > now ? static_cast<int>(until - now) : 0);
    }
    polled = true;
  }
}

bool TtyTerminal::ToScreenCell(InputEvent& event) const {
  if (event.Kind == InputEvent::Type::Key) return true;
  const int col = event.Col - place_.ColOffset, row = event.Row - place_.RowOffset;
  // A press beside the screen is nobody's; a drag or release there still ends at its edge.
  const bool outside = col < 0 || col >= ScreenCols || row < place_.FirstRow - 1 || row >= ScreenRows;
  if (outside && event.Kind == InputEvent::Type::MousePress) return false;
  event.Col = std::clamp(col, 0, ScreenCols - 1);
  event.Row = std::clamp(row, place_.FirstRow - 1, ScreenRows - 1);
  return true;
}

int TtyTerminal::InputDueMs() {
  if (!escapeDeadlineMs_) return Forever;  // a lone Esc waits to be told from Alt+key
  const uint64_t now = MonotonicMs();
  return *escapeDeadlineMs_ > now ? static_cast<int>(*escapeDeadlineMs_ - now) : 0;
}

void TtyTerminal::DiscardInput() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.Discard();
  escapeDeadlineMs_.reset();
}

std::optional<HeldModifiers> TtyTerminal::QueryHeldModifiers() {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return std::nullopt;
  const unsigned state = static_cast<unsigned char>(arg);
  HeldModifiers held;
  held.Shift = state & (1u << KG_SHIFT);
  held.Ctrl = state & (1u << KG_CTRL);
  held.Alt = state & ((1u << KG_ALT) | (1u << KG_ALTGR));
  return held;
}

}  // namespace wx
