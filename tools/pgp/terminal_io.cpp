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
bool g_talk_on_stderr = false;

void OnInterrupt(int) {
  g_interrupted = 1;
}

// Reads one line from the terminal into line, or with echo off into secret. Returns false
// at end of input.
bool ReadTerminalLine(const CommandLine& c, const std::string& prompt, std::string* line,
                      Secret* secret) {
  const bool echo = secret == nullptr;
  if (c.Batchmode) throw PgpFailure{NoBatch, "A question must be answered, but +batchmode is set."};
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
  if (secret) {
    secret->Wipe();
    secret->Reserve();  // locked, and the process not dumpable, before anything is typed
  } else {
    line->clear();
  }
  (void)!write(fd, prompt.data(), prompt.size());
  bool got = false;
  char ch;
  while (true) {
    ssize_t n = read(fd, &ch, 1);
    if (n < 0 && errno == EINTR && !g_interrupted) continue;
    if (n <= 0) break;
    got = true;
    if (ch == '\n' || ch == '\r') break;
    if (secret) {
      secret->Append(ch);
    } else if (line->size() < Secret::MaxLength) {
      *line += ch;
    }
  }
  WipeBytes(&ch, sizeof ch);
  if (restore) {
    tcsetattr(fd, TCSAFLUSH, &saved);
    (void)!write(fd, "\n", 1);
  }
  close(fd);
  if (g_interrupted) {
    if (secret) secret->Wipe();
    throw PgpFailure{InterruptedByUser, "Stopped at the user's request."};
  }
  return got;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(out[i]);
    const bool lineEnd = u == '\n' || (u == '\r' && i + 1 < out.size() && out[i + 1] == '\n');
    if ((u < 0x20 && !lineEnd && u != '\t') || u == 0x7F) out[i] = '?';
  }
  return out;
}

void Say(const std::string& text) {
  (g_talk_on_stderr ? std::cerr : std::cout) << Printable(text) << std::flush;
}

void Beep() {
  (g_talk_on_stderr ? std::cerr : std::cout) << '\a' << std::flush;
}

void TalkOnStderr() {
  g_talk_on_stderr = true;
}

bool AskYesNo(const CommandLine& c, const std::string& question, bool defaultAnswer) {
  if (c.Force) return true;
  if (c.Batchmode) return defaultAnswer;
  std::string line;
  if (!ReadTerminalLine(c, question, &line, nullptr)) return defaultAnswer;
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return defaultAnswer;
  return line[b] == 'y' || line[b] == 'Y';
}

void AskPassPhrase(const CommandLine& c, const std::string& prompt, Secret& into) {
  ReadTerminalLine(c, prompt, nullptr, &into);
}

void AskNewPassPhrase(const CommandLine& c, Secret& into, bool replacing, ExitCode failure) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The prompt is the terminal read's own: keys typed once it shows are kept.
    AskPassPhrase(c, replacing ? "\nEnter the new pass phrase: " : "\nEnter pass phrase: ", into);
    Secret second;
    AskPassPhrase(
        c,
        replacing ? "Enter the new pass phrase again: " : "Enter same pass phrase again: ", second);
    if (into == second) return;
    into.Wipe();
    Beep();
    Say("\nError: Pass phrases were different.  Try again.\n");
  }
  throw PgpFailure{failure, "Pass phrase unchanged."};
}

std::string AskLine(const CommandLine& c, const std::string& prompt) {
  std::string line;
  ReadTerminalLine(c, prompt, &line, nullptr);
  return line;
}

void WipeString(std::string& s) {
  WipeBytes(s.data(), s.size());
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
