#include "gpg2_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "child_process.h"
#include "exit_codes.h"
#include "terminal_io.h"
#include "openpgp/keybox.h"
#include "support/run_time_error.h"

extern char** environ;

namespace wx::pgp {
namespace {

constexpr const char GpgProgram[] = "gpg";
constexpr const char StatusPrefix[] = "[GNUPG:] ";
constexpr int IdleSeconds = 300;  // gpg silent this long, and not waiting for us: it hangs

void KillAndReap(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 20; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(50 * 1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool IsKeybox(const std::string& path) { return IsKeyboxFile(path); }

std::optional<size_t> KeyboxDamage(const std::string& path) {
  try {
    ByteReader file;
    if (!file.Open(path)) return 0;
    const KeyboxScan scan = ScanKeybox(file);
    if (!scan.Damaged) return std::nullopt;
    return static_cast<size_t>(scan.DamagedAt);
  } catch (const RunTimeError&) {
    return 0;  // a read error: as unreadable as a keybox that does not open
  }
}

std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n') || u == 0x7F) c = '?';
  }
  return out;
}

int StatusErrorCode(const GpgResult& r) {
  for (const std::string& s : r.Status) {
    if (!s.starts_with("FAILURE ") && !s.starts_with("ERROR ")) continue;
    size_t blank = s.rfind(' ');
    unsigned long code = std::strtoul(s.c_str() + blank + 1, nullptr, 10);
    if (code & 0xFFFF) return static_cast<int>(code & 0xFFFF);
  }
  return 0;
}

Gnupg2::Gnupg2(std::string home, std::string keybox, int verbose)
    : home_(std::move(home)), keybox_(std::move(keybox)), verbose_(verbose) {}

GpgResult Gnupg2::Run(std::vector<std::string> extra,
                      const std::function<std::optional<Answer>(const std::string&)>& converse) {
  int statusPipe[2], commandPipe[2], errPipe[2], outPipe[2];
  if (pipe2(statusPipe, O_CLOEXEC) != 0 || pipe2(commandPipe, O_CLOEXEC) != 0 ||
      pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) {
    throw PgpFailure{OutOfMemory, std::string("Cannot create a pipe: ") + std::strerror(errno)};
  }
  std::vector<std::string> args = {GpgProgram,
                                   "--homedir",
                                   home_,
                                   "--no-options",
                                   "--no-default-keyring",
                                   "--keyring",
                                   keybox_,
                                   "--trust-model",
                                   "always",
                                   "--no-auto-check-trustdb",
                                   "--no-greeting",
                                   "--keyserver-options",
                                   "no-auto-key-retrieve",
                                   "--no-auto-key-locate",
                                   "--pinentry-mode",
                                   "loopback",
                                   "--batch",
                                   "--no-tty",
                                   "--yes",
                                   "--status-fd",
                                   std::to_string(statusPipe[1]),
                                   "--command-fd",
                                   std::to_string(commandPipe[0])};
  args.insert(args.end(), extra.begin(), extra.end());
  if (verbose_ >= 2) {
    std::string shown = GpgProgram;
    for (size_t i = 1; i < args.size(); ++i) shown += " " + args[i];
    std::cerr << "Running: " << Printable(shown) << "\n";
  }
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = ExecArray(args), envp = ExecArray(env);

  std::cout << std::flush;
  pid_t pid = fork();
  if (pid < 0) throw PgpFailure{OutOfMemory, "Cannot start gpg."};
  if (pid == 0) {
    fcntl(statusPipe[1], F_SETFD, 0);
    fcntl(commandPipe[0], F_SETFD, 0);
    dup2(errPipe[1], 2);
    dup2(outPipe[1], 1);
    int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, 0);
    // Its own process group: a Ctrl-C on the terminal reaches wendax-pgp, which ends gpg.
    setpgid(0, 0);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    environ = envp.data();
    execvp(argv[0], argv.data());
    const char msg[] = "wendax-pgp: cannot run gpg\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  close(statusPipe[1]);
  close(commandPipe[0]);
  close(errPipe[1]);
  close(outPipe[1]);
  int commandFd = commandPipe[1];

  GpgResult result;
  std::string statusText;
  size_t answeredUpto = 0;
  pollfd fds[3] = {{statusPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {outPipe[0], POLLIN, 0}};
  std::string* sinks[3] = {&statusText, &result.Err, &result.Out};
  int openFds = 3;
  int idle = 0;
  std::string failure;
  while (openFds > 0) {
    if (Interrupted()) {
      failure = "interrupted";
      break;
    }
    int ready = poll(fds, 3, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (++idle >= IdleSeconds) {
        failure = "hangs";
        break;
      }
      continue;
    }
    idle = 0;
    for (int i = 0; i < 3; ++i) {
      if (!ReadReady(fds[i], *sinks[i], openFds)) continue;
      size_t eol;
      while (i == 0 && (eol = statusText.find('\n', answeredUpto)) != std::string::npos) {
        std::string line = statusText.substr(answeredUpto, eol - answeredUpto);
        answeredUpto = eol + 1;
        if (!line.starts_with(StatusPrefix)) continue;
        std::string body = line.substr(sizeof StatusPrefix - 1);
        bool question = body.starts_with("GET_");
        std::optional<Answer> answer;
        if (converse) answer = converse(body);
        if (!question || commandFd < 0) continue;
        if (!answer) {
          close(commandFd);
          commandFd = -1;
          continue;
        }
        WriteLine(commandFd, answer->PassPhrase ? answer->PassPhrase->View() : answer->Text);
      }
    }
  }
  if (commandFd >= 0) close(commandFd);
  for (pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  if (!failure.empty()) {
    KillAndReap(pid);
    if (failure == "interrupted") ThrowIfInterrupted();
    throw PgpFailure{Gnupg2Failed, "gpg did not answer for " + std::to_string(IdleSeconds) +
                                        " seconds and was stopped; nothing was changed."};
  }
  int wstatus = 0;
  result.ExitCode = ReapChild(pid, wstatus);
  result.Status = StatusLines(statusText);
  if (verbose_ >= 2 && !result.Err.empty()) std::cerr << Printable(result.Err);
  ThrowIfInterrupted();
  if (result.ExitCode == 127 && result.Status.empty() &&
      result.Err.find("cannot run gpg") != std::string::npos) {
    throw PgpFailure{Gnupg2Missing, "Cannot run gpg (GnuPG 2), which the keybox '" + keybox_ +
                                         "' needs: install the Debian package gnupg."};
  }
  if (WIFSIGNALED(wstatus)) {
    throw PgpFailure{Gnupg2Failed, "gpg died (signal " + std::to_string(WTERMSIG(wstatus)) +
                                        "); nothing was changed."};
  }
  return result;
}

}  // namespace wx::pgp
