/*
 * Runs gpg1 as a child process and drives it over pipes. A Gpg object owns a scratch home from
 * construction to destruction; Run builds the command line, forks, hands over the pass phrase,
 * then polls the status, error and output pipes until they close. Status lines go to the caller's
 * Converse function as they arrive, and its answers are written back on a command pipe. Once the
 * child is reaped, the collected text becomes a GpgResult, which callers query by status keyword.
 * Trouble in starting gpg1 is thrown as a PgpFailure.
 */
#include "gpg.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "child_process.h"
#include "exit_codes.h"
#include "scratch_dir.h"
#include "terminal_io.h"

extern char** environ;

namespace wx::pgp {
namespace {

constexpr const char GpgProgram[] = "gpg1";
constexpr const char StatusPrefix[] = "[GNUPG:] ";

}  // namespace

void WriteLine(int fd, std::string_view bytes) {
  // writev may take less than it was given, so both parts move on by what was written. For "abcde"
  // and the line end, 6 bytes, a first write of 3 leaves "de" in the first part and the second
  // part whole; the next write starts there.
  iovec parts[2] = {{const_cast<char*>(bytes.data()), bytes.size()}, {const_cast<char*>("\n"), 1}};
  size_t total = bytes.size() + 1, done = 0;
  while (done < total) {
    ssize_t n = writev(fd, parts, 2);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // gpg1 has gone; its status says what it made of it
    done += static_cast<size_t>(n);
    for (iovec& part : parts) {
      size_t used = std::min(part.iov_len, static_cast<size_t>(n));
      part.iov_base = static_cast<char*>(part.iov_base) + used;
      part.iov_len -= used;
      n -= static_cast<ssize_t>(used);
    }
  }
}

bool GpgResult::Has(const std::string& keyword) const {
  return Arg(keyword).has_value();
}

std::optional<std::string> GpgResult::Arg(const std::string& keyword) const {
  for (const std::string& s : Status) {
    if (s == keyword) return std::string();
    // The blank after the keyword must be there: "KEY_CREATED B 01" answers to KEY_CREATED with "B
    // 01", but not to KEY.
    if (s.size() > keyword.size() && s.compare(0, keyword.size(), keyword) == 0 &&
        s[keyword.size()] == ' ') {
      return s.substr(keyword.size() + 1);
    }
  }
  return std::nullopt;
}

Gpg::Gpg(int verbose) : verbose_(verbose) {
  const std::string tmp = TempDirectory();
  RemoveStaleScratchDirectories(tmp);  // what killed runs left
  home_ = MakeScratchDirectory(tmp);
}

Gpg::~Gpg() {
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

GpgResult Gpg::Run(const GpgRun& run) {
  int statusPipe[2], passPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  int commandPipe[2] = {-1, -1};
  // Pipes a run does not need stay at -1. All are close-on-exec, and the child lifts that for the
  // ends gpg1 must inherit.
  if (pipe2(statusPipe, O_CLOEXEC) != 0 || (run.Passphrase && pipe2(passPipe, O_CLOEXEC) != 0) ||
      (run.Converse && pipe2(commandPipe, O_CLOEXEC) != 0) ||
      (!run.Interactive && (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0))) {
    throw PgpFailure{OutOfMemory, std::string("Cannot create a pipe: ") + std::strerror(errno)};
  }
  std::vector<std::string> args = {GpgProgram,
                                   "--homedir",
                                   home_,
                                   "--no-options",
                                   "--no-default-keyring",
                                   "--keyring",
                                   run.Pubring,
                                   "--secret-keyring",
                                   run.Secring,
                                   "--trustdb-name",
                                   home_ + "/trustdb.gpg",
                                   "--trust-model",
                                   "always",
                                   "--no-auto-check-trustdb",
                                   "--no-permission-warning",
                                   "--lock-never",
                                   "--no-greeting",
                                   "--no-use-agent",
                                   "--keyserver-options",
                                   "no-auto-key-retrieve",
                                   "--no-auto-key-locate",
                                   "--allow-weak-digest-algos",
                                   "--allow-non-selfsigned-uid",
                                   "--status-fd",
                                   std::to_string(statusPipe[1])};
  if (run.Passphrase) {
    args.insert(args.end(), {"--passphrase-fd", std::to_string(passPipe[0])});
  }
  if (run.Converse) args.insert(args.end(), {"--command-fd", std::to_string(commandPipe[0])});
  // In batch mode gpg1 asks for no pass phrase on the command channel, so a conversation
  // runs without it (and still without the terminal).
  if (!run.Interactive && !run.Converse) args.push_back("--batch");
  if (!run.Interactive) args.insert(args.end(), {"--no-tty", "--yes"});
  args.insert(args.end(), run.Args.begin(), run.Args.end());
  if (verbose_ >= 2) {
    std::string shown = "gpg1";
    for (size_t i = 1; i < args.size(); ++i) shown += " " + args[i];
    std::cerr << "Running: " << shown << "\n";
  }
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = ExecArray(args), envp = ExecArray(env);

  std::cout << std::flush;
  pid_t pid = fork();
  if (pid < 0) throw PgpFailure{OutOfMemory, "Cannot start gpg1."};
  if (pid == 0) {
    // gpg1 was told these descriptors by number, so they must survive the exec under the same
    // numbers.
    fcntl(statusPipe[1], F_SETFD, 0);
    if (run.Passphrase) fcntl(passPipe[0], F_SETFD, 0);
    if (run.Converse) fcntl(commandPipe[0], F_SETFD, 0);
    if (!run.Interactive) {
      dup2(errPipe[1], 2);
      dup2(outPipe[1], 1);
      int nullFd = open("/dev/null", O_RDONLY);
      if (nullFd >= 0) dup2(nullFd, 0);
    }
    signal(SIGINT, SIG_DFL);
    environ = envp.data();
    execvp(argv[0], argv.data());
    const char msg[] = "wendax-pgp: cannot run gpg1 (Debian package gnupg1)\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  // If the parent kept a write end open, the loop below would never see the end of that pipe.
  close(statusPipe[1]);
  if (run.Passphrase) {
    close(passPipe[0]);
    WriteLine(passPipe[1], run.Passphrase->View());
    close(passPipe[1]);
  }
  if (!run.Interactive) {
    close(errPipe[1]);
    close(outPipe[1]);
  }
  int commandFd = -1;
  if (run.Converse) {
    close(commandPipe[0]);
    commandFd = commandPipe[1];
  }
  size_t answeredUpto = 0;  // status text before this offset has been looked at

  GpgResult result;
  std::string statusText;
  // poll passes over a negative descriptor, so an interactive run waits on the status pipe alone.
  pollfd fds[3] = {{statusPipe[0], POLLIN, 0},
                   {run.Interactive ? -1 : errPipe[0], POLLIN, 0},
                   {run.Interactive ? -1 : outPipe[0], POLLIN, 0}};
  std::string* sinks[3] = {&statusText, &result.Err, &result.Out};
  int openFds = run.Interactive ? 1 : 3;
  while (openFds > 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 3; ++i) {
      if (!ReadReady(fds[i], *sinks[i], openFds)) continue;
      size_t eol;
      while (i == 0 && (eol = statusText.find('\n', answeredUpto)) != std::string::npos) {
        std::string line = statusText.substr(answeredUpto, eol - answeredUpto);
        answeredUpto = eol + 1;
        if (commandFd < 0 || !line.starts_with(StatusPrefix)) continue;
        std::optional<Answer> answer = run.Converse(line.substr(sizeof StatusPrefix - 1));
        // Converse has seen the line by now, but an answer is sent for GET_ lines only; one
        // written after another line would be taken as the answer to the next question.
        if (!line.starts_with(std::string(StatusPrefix) + "GET_")) continue;
        // Closing the channel gives gpg1 end of file in place of an answer. With commandFd at -1,
        // later lines are still consumed but no longer reach Converse.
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
  int wstatus = 0;
  result.ExitCode = ReapChild(pid, wstatus);
  result.Status = StatusLines(statusText);
  if (verbose_ >= 2 && !result.Err.empty()) std::cerr << result.Err;
  // The code 127 alone could come from elsewhere; the child's own message on stderr, with no
  // status line, marks a failed exec. An interactive run collects no stderr, so there the message
  // is on the terminal and the code is returned.
  if (result.ExitCode == 127 && result.Status.empty() &&
      result.Err.find("cannot run gpg1") != std::string::npos) {
    throw PgpFailure{FileNotFound, "Cannot run gpg1: install the Debian package gnupg1."};
  }
  // This waits until the child is reaped, so an interrupt leaves no process behind.
  ThrowIfInterrupted();
  return result;
}

}  // namespace wx::pgp
