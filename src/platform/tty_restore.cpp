#include "platform/tty_restore.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/background_child.h"
#include "platform/child_launcher.h"
#include "platform/partial_files.h"

namespace wx::tty_restore {

namespace {

// Read by the signal handlers: only lock-free atomics and data written before arming.
std::atomic<bool> g_armed{false};
std::atomic<const char*> g_leave{nullptr};
std::atomic<CrashHook> g_crash_hook{nullptr};
int g_tty_fd = -1;
int g_out_fd = -1;
termios g_original;

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int EndSignalCount = sizeof EndSignals / sizeof EndSignals[0];
// The standard-error line of each end signal, made before any signal comes; the handler
// reads it once the flag is set.
char g_end_lines[EndSignalCount][96];
std::atomic<bool> g_end_lines_set{false};

const char* EndLine(int sig) {
  if (!g_end_lines_set.load()) return nullptr;
  for (int i = 0; i < EndSignalCount; ++i)
    if (EndSignals[i] == sig) return g_end_lines[i];
  return nullptr;
}
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void SetAction(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

[[noreturn]] void ReRaise(int sig) {
  SetAction(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default action did not end the process
}

void OnSignal(int sig) {
  // Ended from outside: no half-written copy of a message and no scratch file stays
  // behind. PGP is ended first, so that it writes nothing after them.
  if (sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT) {
    EndRunningChild();
    EndBackgroundChild();
    partial_files::RemoveNow();
  }
  RestoreNow();
  // Once the terminal is back: every end but a normal one says why on standard error.
  if (const char* line = EndLine(sig)) WriteAll(STDERR_FILENO, line, std::strlen(line));
  ReRaise(sig);
}

void OnCrash(int sig) {
  // One crash report only, even when writing it faults in turn.
  SetAction(sig, SIG_DFL);
  const CrashHook hook = g_crash_hook.exchange(nullptr);
  const char* note = hook ? hook(sig) : nullptr;
  // A crash leaves no plain text behind either. The slots are plain static memory, and
  // a file known by its inode is removed only while it is still that file.
  EndRunningChild();
  EndBackgroundChild();
  partial_files::RemoveNow();
  RestoreNow();
  if (note) WriteAll(STDERR_FILENO, note, std::strlen(note));  // after the terminal is back
  ReRaise(sig);
}

void OnStop(int) {
  const int savedErrno = errno;
  if (g_armed.load()) {
    if (const char* leave = g_leave.load()) WriteAll(g_out_fd, leave, std::strlen(leave));
    tcsetattr(g_tty_fd, TCSANOW, &g_original);
  }
  // Stop for real; raise returns once SIGCONT has come, and the SIGCONT handler has told
  // the terminal object to take its mode again.
  SetAction(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  SetAction(SIGTSTP, OnStop);
  errno = savedErrno;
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
  for (int sig : EndSignals) SetAction(sig, OnSignal);
  for (int sig : CrashSignals) SetAction(sig, OnCrash);
  SetAction(SIGTSTP, OnStop);
}

void SetLeaveSequence(const char* bytes) {
  g_leave.store(bytes);
}

void SetEndName(const char* name) {
  g_end_lines_set.store(false);
  for (int i = 0; i < EndSignalCount; ++i) {
    const char* abbrev = sigabbrev_np(EndSignals[i]);
    std::snprintf(g_end_lines[i], sizeof g_end_lines[i], "%s: ended by SIG%s\n", name,
                  abbrev ? abbrev : "?");
  }
  g_end_lines_set.store(true);
}

void SetCrashHook(CrashHook hook) {
  g_crash_hook.store(hook);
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
