#include "platform/child_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <utmp.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/child_signals.h"
#include "platform/vterm_screen.h"

extern char** environ;

namespace wx {

namespace {

// How long one idle pass waits for the child's output, then for a key: short, so that
// keys reach the child at once, and no pass spins.
constexpr int OutputWaitMs = 5;
constexpr int KeyWaitMs = 2;
// Keys the child does not read are kept up to this much, then dropped.
constexpr size_t PendingLimit = 64 * 1024;
// Output is gathered for up to a frame's time or this much before it is shown.
constexpr int BurstMs = 10;
constexpr size_t BurstLimit = 4 * 1024 * 1024;
constexpr size_t ReadSize = 64 * 1024;

// The write end of the self-pipe that SIGCHLD is noticed through.
std::atomic<int> g_sigchld_fd{-1};
// The child being run, for EndRunningChild; 0 when none.
std::atomic<pid_t> g_running_child{0};

void OnSigchld(int) {
  const int saved = errno;
  const int fd = g_sigchld_fd.load();
  if (fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  }
  errno = saved;
}

// The modes of a fresh terminal line: canonical input with echo and signal keys, CR to NL
// on input, NL to CR NL on output, UTF-8 aware erase.
termios CookedModes() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x7F;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VREPRINT] = 0x12;
  t.c_cc[VWERASE] = 0x17;
  t.c_cc[VLNEXT] = 0x16;
  t.c_cc[VDISCARD] = 0x0F;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
  }
  env.emplace_back("TERM=xterm");
  return env;
}

std::vector<char*> PointersOf(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// In the child, which shares our memory until exec: only system calls, then exec.
[[noreturn]] void ExecChild(const char* path, char* const argv[], char* const envp[], int errorFd) {
  CleanSignalsForExec();  // ignored signals and the mask survive exec
  execve(path, argv, envp);
  const int err = errno;
  [[maybe_unused]] ssize_t n = write(errorFd, &err, sizeof err);
  _exit(127);
}

// Starts the child on the pty as the leader of a session of its own, the pty its
// terminal; returns its pid, or -1 (errno). A failed start comes back on the error pipe.
// Kept out of line: the child runs on this stack frame's memory until exec.
[[gnu::noinline]] pid_t StartChild(int master, int slave, const char* path, char* const argv[],
                                   char* const envp[], const int errorPipe[2]) {
  const pid_t pid = vfork();
  if (pid == 0) {
    close(master);
    close(errorPipe[0]);
    if (login_tty(slave) != 0) {
      const int err = errno;
      [[maybe_unused]] ssize_t n = write(errorPipe[1], &err, sizeof err);
      _exit(127);
    }
    ExecChild(path, argv, envp, errorPipe[1]);
  }
  return pid;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return std::min(128 + WTERMSIG(waitStatus), 255);
  return 255;
}

// Everything one run holds: the SIGCHLD handler and its pipe, the child and the pty
// master. Whatever way the run ends (an exception from the terminal included), the
// handler is put back, and a child still running is killed and reaped.
class ChildSession {
 public:
  ChildSession() = default;
  ~ChildSession() {
    g_running_child.store(0);
    if (Pid > 0 && !Reaped) {
      kill(Pid, SIGKILL);
      while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (Master >= 0) close(Master);
    if (HandlerInstalled) {
      sigaction(SIGCHLD, &OldAction, nullptr);
      g_sigchld_fd.store(-1);
    }
    for (int fd : SelfPipe)
      if (fd >= 0) close(fd);
  }
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;

  bool InstallHandler() {
    if (pipe2(SelfPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_sigchld_fd.store(SelfPipe[1]);
    struct sigaction sa {};
    sa.sa_handler = OnSigchld;
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGCHLD, &sa, &OldAction) != 0) return false;
    HandlerInstalled = true;
    return true;
  }

  void DrainSelfPipe() {
    char buf[64];
    while (read(SelfPipe[0], buf, sizeof buf) > 0) {
    }
  }

  // Reaps the child when it has ended.
  bool TryReap() {
    if (Reaped) return true;
    int st = 0;
    const pid_t r = waitpid(Pid, &st, WNOHANG);
    if (r == Pid) {
      Reaped = true;
      Status = StatusOf(st);
      Signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    } else if (r < 0 && errno == ECHILD) {  // reaped elsewhere: the status is lost
      Reaped = true;
      Status = -1;
      Error = ECHILD;
    }
    return Reaped;
  }

  void WaitForExit() {
    int st = 0;
    while (waitpid(Pid, &st, 0) < 0 && errno == EINTR) {
    }
    Reaped = true;
  }

  int SelfPipe[2] = {-1, -1};
  struct sigaction OldAction {};
  bool HandlerInstalled = false;
  pid_t Pid = -1;
  int Master = -1;
  bool Reaped = false;
  int Status = -1;
  int Error = 0;
  int Signal = 0;
};

// The keys on their way to the child, as libvterm encodes them. What is typed at a pass
// phrase prompt passes through here, so the buffer never grows (no copy left behind in
// freed memory) and every byte is wiped as soon as the pty has taken it.
class PendingKeys {
 public:
  PendingKeys() : bytes_(PendingLimit) {}
  ~PendingKeys() { explicit_bzero(bytes_.data(), bytes_.size()); }
  PendingKeys(const PendingKeys&) = delete;
  PendingKeys& operator=(const PendingKeys&) = delete;

  bool Empty() const { return length_ == 0; }

  // Keys the child does not read are kept up to the limit, then dropped.
  void Append(const char* bytes, size_t len) {
    if (len > bytes_.size() - length_) return;
    std::memcpy(bytes_.data() + length_, bytes, len);
    length_ += len;
  }

  // Writes as much as the pty takes now.
  void Flush(int master) {
    while (length_ > 0) {
      const ssize_t n = write(master, bytes_.data(), length_);
      if (n > 0) {
        Drop(static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n < 0 && errno != EAGAIN) Drop(length_);  // the pty is gone
        return;
      }
    }
  }

 private:
  void Drop(size_t n) {
    std::memmove(bytes_.data(), bytes_.data() + n, length_ - n);
    explicit_bzero(bytes_.data() + length_ - n, n);
    length_ -= n;
  }

  std::vector<char> bytes_;
  size_t length_ = 0;
};

}  // namespace

void EndRunningChild() {
  const pid_t pid = g_running_child.exchange(0);
  if (pid <= 0) return;
  const int saved = errno;
  // The child leads a session of its own on the pty: its group holds what it started.
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    gone = r == pid || (r < 0 && errno != EINTR);
    if (!gone) {
      const timespec step = {0, 10'000'000};
      nanosleep(&step, nullptr);
    }
  }
  kill(-pid, SIGKILL);
  if (!gone) {
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     ScreenBuffer& screen, Terminal& terminal, const ChildOptions& options) {
  // Everything the child needs is made before it starts: after that, only exec.
  std::vector<std::string> argStrings;
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = ChildEnvironment();
  std::vector<char*> argv = PointersOf(argStrings);
  std::vector<char*> envp = PointersOf(envStrings);
  termios modes = CookedModes();
  // The child gets the rows the user sees (an 80 x 24 terminal leaves out the title row).
  const int firstRow = std::clamp(terminal.FirstShownRow(), 1, ScreenRows);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(ScreenRows - firstRow + 1);
  size.ws_col = ScreenCols;

  ChildSession session;
  if (!session.InstallHandler()) return {-1, errno};
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return {-1, errno};

  // vfork: the child borrows this process's memory until its exec instead of getting a
  // copy of it (no page tables copied, no copy-on-write faults), and this process waits
  // meanwhile. Every signal is held until the child has put its handlers back to the
  // defaults, so none of ours can run in it, and until the child is known to
  // EndRunningChild.
  int slave = -1;
  if (openpty(&session.Master, &slave, nullptr, &modes, &size) != 0) {
    const int err = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    return {-1, err};
  }
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  session.Pid = StartChild(session.Master, slave, argStrings[0].c_str(), argv.data(), envp.data(),
                           errorPipe);
  const int forkError = errno;
  if (session.Pid > 0) g_running_child.store(session.Pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(slave);
  close(errorPipe[1]);
  if (session.Pid < 0) {
    close(errorPipe[0]);
    return {-1, forkError};
  }
  // The pipe closes on a successful exec, or carries errno.
  int execError = 0;
  ssize_t got;
  do {
    got = read(errorPipe[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(errorPipe[0]);
  if (got == sizeof execError) {
    session.WaitForExit();
    return {-1, execError};
  }

  const int master = session.Master;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const bool cursorWasVisible = screen.Cursor.Visible;
  PendingKeys pending;
  VtermScreen vterm(
      screen, options.TextAttr,
      [&pending](const char* bytes, size_t len) { pending.Append(bytes, len); }, firstRow);
  terminal.Present(screen);

  std::vector<char> buf(ReadSize);
  std::string burst;
  bool masterOpen = true;
  bool busy = false;
  // Reads what the child writes for a moment, so that a flood of output reaches libvterm
  // in big pieces and the screen is copied and presented once a frame, not once a few
  // kilobytes. Returns whether anything came.
  auto readMaster = [&] {
    using SteadyClock = std::chrono::steady_clock;
    const auto until = SteadyClock::now() + std::chrono::milliseconds(BurstMs);
    while (burst.size() < BurstLimit) {
      const ssize_t n = read(master, buf.data(), buf.size());
      if (n > 0) {
        burst.append(buf.data(), static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN) {  // 0 or EIO: every holder of the pty's other side
        masterOpen = false;             // has closed it
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
      if (burst.empty() || left.count() <= 0) break;
      pollfd fd = {master, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    }
    if (burst.empty()) return false;
    vterm.Feed(burst.data(), burst.size());
    burst.clear();
    vterm.CopyTo(screen);
    terminal.Present(screen);
    return true;
  };

  // Where the terminal can be waited on, the wait sleeps until the child writes or ends,
  // a key comes or a signal; otherwise the terminal is asked every few milliseconds.
  const std::vector<int> inputFds = terminal.InputFds();
  const bool sleeps = !inputFds.empty();
  while (!session.TryReap()) {
    if (masterOpen) pending.Flush(master);
    std::vector<pollfd> fds = {{session.SelfPipe[0], POLLIN, 0}};
    if (masterOpen)
      fds.push_back({master, static_cast<short>(POLLIN | (pending.Empty() ? 0 : POLLOUT)), 0});
    for (int fd : inputFds) fds.push_back({fd, POLLIN, 0});
    const int wait = busy ? 0 : sleeps ? terminal.InputDueMs() : OutputWaitMs;
    const int r = poll(fds.data(), static_cast<nfds_t>(fds.size()), wait);
    busy = false;
    if (r > 0) {
      if (fds[0].revents & POLLIN) session.DrainSelfPipe();
      if (masterOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) busy = readMaster();
    }
    InputEvent event;
    for (int timeout = busy || sleeps ? 0 : KeyWaitMs; terminal.ReadEvent(event, timeout);
         timeout = 0) {
      vterm.SendKey(event);
    }
  }

  // What the child wrote before it ended is still in the pty; a grandchild may keep
  // writing or hold it open, so the drain ends at a deadline, not only at EIO.
  using SteadyClock = std::chrono::steady_clock;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(options.DrainMs);
  while (masterOpen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) break;
    pollfd fd = {master, POLLIN, 0};
    const int r = poll(&fd, 1, static_cast<int>(left.count()));
    if (r == 0) break;
    if (r > 0) readMaster();
  }

  vterm.CopyTo(screen);
  screen.Cursor.Visible = cursorWasVisible;
  terminal.Present(screen);
  return {session.Status, session.Error, session.Signal};
}

}  // namespace wx
