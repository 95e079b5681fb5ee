/*
 * Runs a child program over pipes and gathers what it says. RunChild opens the channels, forks,
 * puts the child's ends on the fixed descriptor numbers, then polls status, stderr and stdout in
 * one loop until all three have ended, and reaps the child. Complete status lines go to
 * run.Converse as they arrive, and its answers go back through WriteLine on the command pipe. The
 * parent must close its own copies of the child's ends right after the fork, since a pipe shows
 * its end only once no writer is left. An interrupt seen in the loop, an idle timeout or a
 * throwing Converse goes through KillAndReap before the exception leaves.
 */
#include "child_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "terminal_io.h"

extern char** environ;

namespace wx::pgp {
namespace {

// As an array, sizeof counts the closing NUL: it is 10 here, so the prefix to cut off is sizeof -
// 1 = 9 characters.
constexpr const char StatusPrefix[] = "[GNUPG:] ";

// A descriptor closed when it goes out of scope, whichever way that is.
class Fd {
 public:
  Fd() = default;
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Storing through this pointer does not close a descriptor already held, so it is for an empty
  // Fd.
  int* Out() { return &fd_; }
  // May be called again at no cost, since fd_ is then -1; RunChild closes command.Write in its
  // loop and once more after it.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd Read, Write;
  void Open() {
    int p[2];
    // Close-on-exec keeps the child from carrying the original ends past exec. If it held the
    // write end of its own pass phrase or command pipe, it would never see that pipe end.
    if (pipe2(p, O_CLOEXEC) != 0) {
      throw PgpFailure{OutOfMemory, std::string("Cannot create a pipe: ") + std::strerror(errno)};
    }
    *Read.Out() = p[0];
    *Write.Out() = p[1];
  }
};

// The pointers go stale when strings grows or an element changes, so RunChild completes args and
// env before calling this.
std::vector<char*> ExecArray(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child: moves from onto the descriptor number to, without close-on-exec. Every
// source goes above the targets first, so that no dup2 overwrites a source still needed.
void Place(int from, int to) {
  // A channel that was not opened has -1 here, and its target number is left alone.
  if (from < 0) return;
  // The copy takes the lowest free number from 16 up and vanishes at exec; the one dup2 makes has
  // no close-on-exec flag and stays.
  int high = fcntl(from, F_DUPFD_CLOEXEC, 16);
  if (high >= 0) dup2(high, to);
}

// Gives the child about a second to obey SIGTERM (20 tries, 50 ms apart), then sends SIGKILL,
// which cannot be caught, and waits for it. The pid must not have been reaped yet.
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

// Reads what poll found ready; at the end of the stream closes it. True when bytes came.
bool ReadReady(pollfd& f, Fd& fd, std::string& sink) {
  // A pipe whose writers are gone may report POLLHUP without POLLIN; read must still be called,
  // because its 0 is what marks the end.
  if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) return false;
  char buf[4096];
  ssize_t n = read(f.fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // Errors other than EINTR and EAGAIN count as the end too. With f.fd at -1, poll skips the entry
  // and RunChild's loop can finish.
  if (n <= 0) {
    fd.Close();
    f.fd = -1;
    return false;
  }
  sink.append(buf, static_cast<size_t>(n));
  return true;
}

// A last line without a newline is kept here, though the loop in RunChild passes only finished
// lines to Converse.
std::vector<std::string> StatusLines(const std::string& statusText) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < statusText.size()) {
    size_t eol = statusText.find('\n', pos);
    if (eol == std::string::npos) eol = statusText.size();
    std::string line = statusText.substr(pos, eol - pos);
    if (line.starts_with(StatusPrefix)) out.push_back(line.substr(sizeof StatusPrefix - 1));
    pos = eol + 1;
  }
  return out;
}

}  // namespace

bool GpgResult::Has(const std::string& keyword) const {
  return Arg(keyword).has_value();
}

// The character after the keyword must be a space, so "KEY" does not match "KEY_CREATED B". A
// keyword without words gives an empty string, which Has still counts as present.
std::optional<std::string> GpgResult::Arg(const std::string& keyword) const {
  for (const std::string& s : Status) {
    if (s == keyword) return std::string();
    if (s.size() > keyword.size() && s.compare(0, keyword.size(), keyword) == 0 &&
        s[keyword.size()] == ' ') {
      return s.substr(keyword.size() + 1);
    }
  }
  return std::nullopt;
}

void WriteLine(int fd, std::string_view bytes) {
  iovec parts[2] = {{const_cast<char*>(bytes.data()), bytes.size()}, {const_cast<char*>("\n"), 1}};
  size_t total = bytes.size() + 1, done = 0;
  while (done < total) {
    ssize_t n = writev(fd, parts, 2);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child has gone; its status says what it made of it
    done += static_cast<size_t>(n);
    // After a short write, skips what went out: with "abc" and 3 bytes written, the first part is
    // down to length 0 and the next round sends only the newline.
    for (iovec& part : parts) {
      size_t used = std::min(part.iov_len, static_cast<size_t>(n));
      part.iov_base = static_cast<char*>(part.iov_base) + used;
      part.iov_len -= used;
      n -= static_cast<ssize_t>(used);
    }
  }
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("LC_") || v.starts_with("LANG=") || v.starts_with("LANGUAGE=") ||
        v.starts_with("GNUPGHOME=") || v.starts_with("GPG_AGENT_INFO=") || v.starts_with("TZ=") ||
        v.starts_with("PGPPASS=")) {
      continue;
    }
    env.emplace_back(v);
  }
  // Added after the old values were filtered out, because with two entries of one name it is
  // uncertain which the child would use.
  env.emplace_back("LC_ALL=C");
  env.emplace_back("LANGUAGE=C");
  env.emplace_back("TZ=UTC");
  return env;
}

GpgResult RunChild(const ChildRun& run) {
  // Pipes left unopened hold -1 at both ends, which turns the later Place, poll and Close on them
  // into no-ops.
  Pipe status, pass, command, err, out;
  status.Open();
  if (run.Passphrase) pass.Open();
  if (run.CommandChannel) command.Open();
  if (!run.Interactive) {
    err.Open();
    out.Open();
  }
  if (run.Verbose >= 2) {
    std::string shown = run.Name;
    for (size_t i = 1; i < run.Args.size(); ++i) shown += " " + run.Args[i];
    std::cerr << "Running: " << Printable(shown) << "\n";
  }
  std::vector<std::string> args = run.Args, env = ChildEnvironment();
  env.insert(env.end(), run.ExtraEnv.begin(), run.ExtraEnv.end());
  std::vector<char*> argv = ExecArray(args), envp = ExecArray(env);
  const std::string missing = "wendax-pgp: cannot run " + run.Name + "\n";

  // An interactive child writes to the same terminal, so our pending text must be out before it
  // starts.
  std::cout << std::flush;
  std::cerr << std::flush;
  pid_t pid = fork();
  if (pid < 0) {
    throw PgpFailure{OutOfMemory,
                     "Cannot start " + run.Name + ": " + std::string(std::strerror(errno))};
  }
  if (pid == 0) {
    // Clearing close-on-exec keeps the number valid in the child; numbers below 10 are skipped, as
    // Place overwrites 0 to 5.
    for (int fd : run.Inherited) {
      if (fd >= 10) fcntl(fd, F_SETFD, 0);
    }
    Place(status.Write.Get(), ChildStatusFd);
    Place(pass.Read.Get(), ChildPassphraseFd);
    Place(command.Read.Get(), ChildCommandFd);
    if (!run.Interactive) {
      Place(err.Write.Get(), 2);
      Place(out.Write.Get(), 1);
      int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (nullFd >= 0) dup2(nullFd, 0);
      // Its own process group: a Ctrl-C on the terminal reaches wendax-pgp, which ends it.
      setpgid(0, 0);
    }
    // What we ignore or catch is the child's to decide afresh.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    // execvp takes both the new environment and the PATH it searches from environ.
    environ = envp.data();
    // Returns only on failure. The text in missing together with exit code 127 is how the parent
    // tells this case from a child that ran.
    execvp(argv[0], argv.data());
    (void)!write(2, missing.data(), missing.size());
    _exit(127);
  }
  status.Write.Close();
  pass.Read.Close();
  command.Read.Close();
  err.Write.Close();
  out.Write.Close();
  if (run.Passphrase) {
    WriteLine(pass.Write.Get(), run.Passphrase->View());
    pass.Write.Close();
  }

  GpgResult result;
  std::string statusText;
  size_t answeredUpto = 0;
  pollfd fds[3] = {
      {status.Read.Get(), POLLIN, 0}, {err.Read.Get(), POLLIN, 0}, {out.Read.Get(), POLLIN, 0}};
  Fd* owners[3] = {&status.Read, &err.Read, &out.Read};
  std::string* sinks[3] = {&statusText, &result.Err, &result.Out};
  // Counts polls in a row that brought nothing, each up to one second long; time spent inside
  // Converse is not counted.
  int idle = 0;
  std::string failure;
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
    if (Interrupted() && !run.FinishOnInterrupt) {
      failure = "interrupted";
      break;
    }
    int ready = poll(fds, 3, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (!run.Interactive && run.IdleSeconds > 0 && ++idle >= run.IdleSeconds) {
        failure = "hangs";
        break;
      }
      continue;
    }
    idle = 0;
    for (int i = 0; i < 3; ++i) {
      if (!ReadReady(fds[i], *owners[i], *sinks[i])) continue;
      size_t eol;
      // answeredUpto is the start of the first line not yet handled. If "GET_" and "BOOL" come in
      // two reads, the line waits for its newline and is then answered once.
      while (i == 0 && (eol = statusText.find('\n', answeredUpto)) != std::string::npos) {
        std::string line = statusText.substr(answeredUpto, eol - answeredUpto);
        answeredUpto = eol + 1;
        if (!line.starts_with(StatusPrefix)) continue;
        std::string body = line.substr(sizeof StatusPrefix - 1);
        std::optional<Answer> answer;
        if (run.Converse) {
          try {
            answer = run.Converse(body);
          } catch (...) {
            // The conversation ended here (a pass phrase refused, Ctrl-C): so does the child.
            command.Write.Close();
            for (Fd* f : owners) f->Close();
            KillAndReap(pid);
            throw;
          }
        }
        if (!body.starts_with("GET_") || command.Write.Get() < 0) continue;
        if (!answer) {
          command.Write.Close();
          continue;
        }
        WriteLine(command.Write.Get(),
                  answer->PassPhrase ? answer->PassPhrase->View() : answer->Text);
      }
    }
  }
  // Must come before the wait: a child still reading answers sees the end of the channel, where
  // otherwise both sides would wait for each other.
  command.Write.Close();
  for (Fd* f : owners) f->Close();
  if (!failure.empty()) {
    KillAndReap(pid);
    if (failure == "interrupted") ThrowIfInterrupted();
    throw PgpFailure{EngineFailed, run.Name + " did not answer for " +
                                       std::to_string(run.IdleSeconds) +
                                       " seconds and was stopped; nothing was changed."};
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 gives 137.
  result.ExitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.Status = StatusLines(statusText);
  if (run.Verbose >= 2 && !result.Err.empty()) std::cerr << Printable(result.Err);
  if (!run.FinishOnInterrupt) ThrowIfInterrupted();
  // 127 may be the child's own exit code, so our message on its stderr and the absence of status
  // lines are required as well.
  if (result.ExitCode == 127 && result.Status.empty() &&
      result.Err.find(missing) != std::string::npos) {
    throw PgpFailure{run.MissingCode, run.MissingText};
  }
  if (WIFSIGNALED(wstatus)) {
    throw PgpFailure{EngineFailed, run.Name + " died (signal " + std::to_string(WTERMSIG(wstatus)) +
                                       "); nothing was changed."};
  }
  return result;
}

}  // namespace wx::pgp
