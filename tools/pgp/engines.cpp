/*
 * Learns which GnuPG programs are there by running each with stdout on a pipe and cutting the
 * version out of its configuration listing. A program that cannot run or exits non-zero gets an
 * empty version, not an error.
 */
#include "engines.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "scratch_dir.h"

namespace wx::pgp {
namespace {

// What program prints on stdout, with stdin and stderr on /dev/null; empty when it cannot run.
std::string OutputOf(std::vector<std::string> args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int nullFd = open("/dev/null", O_RDWR);
    if (nullFd >= 0) {
      dup2(nullFd, 0);
      dup2(nullFd, 2);
    }
    dup2(out[1], 1);
    execvp(argv[0], argv.data());
    // The non-zero status makes the parent return an empty string.
    _exit(127);
  }
  // While the parent holds a write end, read would never report the end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (pid > 0 && (n = read(out[0], buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    // The cap is tested before appending, so text can pass 65536 by one buffer.
    if (n < 0 || text.size() > 65536) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

std::string VersionOf(const std::string& program, const std::string& home) {
  std::string text = OutputOf({program, "--homedir", home, "--no-options", "--batch",
                               "--with-colons", "--list-config", "version"});
  const std::string key = "cfg:version:";
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  size_t end = text.find('\n', at);
  // "cfg:version:1.4.23" and a newline at 18: 18 - 0 - 12 leaves the 6 characters "1.4.23".
  return text.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
}

}  // namespace

std::vector<EngineVersion> FindEngines() {
  ScratchDirectory home(TempDirectory());
  std::vector<EngineVersion> found;
  for (const char* program : {"gpg1", "gpg"}) {
    found.push_back({program, VersionOf(program, home.Path())});
  }
  return found;
}

}  // namespace wx::pgp
