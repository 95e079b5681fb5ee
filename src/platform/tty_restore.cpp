#include "platform/tty_restore.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/partial_files.h"

namespace wx::tty_restore {

namespace {

// Read by the signal handlers: only lock-free atomics and data written before arming.
std::atomic<bool> g_armed{false};
std::atomic<const char*> g_leave{nullptr};
int g_tty_fd = -1;
int g_out_fd = -1;
termios g_original;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                            SIGBUS,  SIGILL, SIGFPE, SIGABRT};

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void OnSignal(int sig) {
  const int saved_errno = errno;
  // Ended from outside: no half-written copy of a message stays behind.
  if (sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT)
    partial_files::RemoveNow();
  RestoreNow();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Blocked until this handler returns; then the default action ends the process (a
  // crash signal from a fault would also come back when the instruction runs again).
  raise(sig);
  errno = saved_errno;
}

void AtExit() {
  RestoreNow();
}

}  // namespace

void Arm(int ttyFd, int outFd, const termios& original) {
  static bool installed = false;
  g_tty_fd = ttyFd;
  g_out_fd = outFd;
  g_original = original;
  g_leave.store(nullptr);
  g_armed.store(true);
  if (installed) return;
  installed = true;
  std::atexit(AtExit);
  for (int sig : kSignals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

void SetLeaveSequence(const char* bytes) {
  g_leave.store(bytes);
}

void RestoreNow() {
  if (!g_armed.exchange(false)) return;
  if (const char* leave = g_leave.load()) WriteAll(g_out_fd, leave, std::strlen(leave));
  tcsetattr(g_tty_fd, TCSANOW, &g_original);
}

void Disarm() {
  RestoreNow();
}

}  // namespace wx::tty_restore
