/*
 * Holds the steps around running a child process: its environment and argument array before exec,
 * then draining its pipes, collecting its exit code and picking out its status lines. ReadReady
 * shares the pollfd entries and the count of open pipes with its caller, which can stop polling
 * once that count is zero.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace wx::pgp {
namespace {

constexpr const char StatusPrefix[] = "[GNUPG:] ";

}  // namespace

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
  // The loop above has dropped inherited copies, so each of these names occurs once.
  env.emplace_back("LC_ALL=C");
  env.emplace_back("LANGUAGE=C");
  env.emplace_back("TZ=UTC");
  return env;
}

std::vector<char*> ExecArray(std::vector<std::string>& strings) {
  std::vector<char*> out;
  // The pointers go stale if strings grows or a string in it is changed.
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

bool ReadReady(pollfd& f, std::string& sink, int& openFds) {
  // A hang-up can come with bytes still in the pipe, so it too leads to a read; the pipe is closed
  // only when read returns no more.
  if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) return false;
  char buf[4096];
  ssize_t n = read(f.fd, buf, sizeof buf);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0) {
    close(f.fd);
    // poll ignores entries with a negative descriptor, so the array keeps its shape.
    f.fd = -1;
    --openFds;
    return false;
  }
  sink.append(buf, static_cast<size_t>(n));
  return true;
}

int ReapChild(pid_t pid, int& wstatus) {
  wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 gives 137.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

std::vector<std::string> StatusLines(const std::string& statusText) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < statusText.size()) {
    size_t eol = statusText.find('\n', pos);
    if (eol == std::string::npos) eol = statusText.size();
    std::string line = statusText.substr(pos, eol - pos);
    // sizeof counts the terminating null, hence the - 1.
    if (line.starts_with(StatusPrefix)) out.push_back(line.substr(sizeof StatusPrefix - 1));
    pos = eol + 1;
  }
  return out;
}

}  // namespace wx::pgp
