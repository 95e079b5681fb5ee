#include "terminal_io.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>

#include "exit_codes.h"

namespace wx::pgp {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  g_interrupted = 1;
}

// Reads one line from the terminal; echo as asked. Returns false at end of input.
bool ReadTerminalLine(const CommandLine& c, const std::string& prompt, bool echo,
                      std::string& line) {
  if (c.Batchmode)
    throw PgpFailure{NoBatch, "A question must be answered, but +batchmode is set."};
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw PgpFailure{NoBatch, "No terminal to ask on."};
  std::cout << std::flush;
  // Echo goes off before the prompt shows: what is typed once the prompt is there is
  // kept and unseen; only keys typed before it are flushed.
  termios saved{};
  bool restore = false;
  if (!echo && tcgetattr(fd, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  }
  (void)!write(fd, prompt.data(), prompt.size());
  line.clear();
  bool got = false;
  char ch;
  while (true) {
    ssize_t n = read(fd, &ch, 1);
    if (n < 0 && errno == EINTR && !g_interrupted) continue;
    if (n <= 0) break;
    got = true;
    if (ch == '\n' || ch == '\r') break;
    if (line.size() < 1024) line += ch;
  }
  ch = 0;
  if (restore) {
    tcsetattr(fd, TCSAFLUSH, &saved);
    (void)!write(fd, "\n", 1);
  }
  close(fd);
  if (g_interrupted) {
    WipeString(line);
    throw PgpFailure{InterruptedByUser, "Stopped at the user's request."};
  }
  return got;
}

}  // namespace

void Say(const std::string& text) {
  std::cout << text << std::flush;
}

bool AskYesNo(const CommandLine& c, const std::string& question, bool defaultAnswer) {
  if (c.Force) return true;
  if (c.Batchmode) return defaultAnswer;
  std::string line;
  if (!ReadTerminalLine(c, question, true, line)) return defaultAnswer;
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return defaultAnswer;
  return line[b] == 'y' || line[b] == 'Y';
}

std::string AskPassPhrase(const CommandLine& c, const std::string& prompt) {
  std::string line;
  ReadTerminalLine(c, prompt, false, line);
  return line;
}

std::string AskLine(const CommandLine& c, const std::string& prompt) {
  std::string line;
  ReadTerminalLine(c, prompt, true, line);
  return line;
}

void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

bool Interrupted() {
  return g_interrupted != 0;
}

void InstallInterruptHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a read on the terminal must end
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void ThrowIfInterrupted() {
  if (g_interrupted) throw PgpFailure{InterruptedByUser, "Stopped at the user's request."};
}

}  // namespace wx::pgp
