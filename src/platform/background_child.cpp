#include "platform/background_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/child_signals.h"

extern char** environ;

namespace wx {

namespace {

// The one background child, for EndBackgroundChild; 0 when none runs.
std::atomic<pid_t> g_background_child{0};

std::vector<char*> ArgVector(std::vector<std::string>& strings) {
  std::vector<char*> p;
  p.reserve(strings.size() + 1);
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 255;
}

// In the child, which shares this process's memory until exec: only system calls, then
// exec. Kept out of line: the child runs on this frame's memory until then.
[[gnu::noinline]] pid_t StartInBackground(const char* path, char* const argv[], int null,
                                          int out) {
  const pid_t pid = vfork();
  if (pid == 0) {
    CleanSignalsForExec();  // ignored signals and the mask survive exec
    setsid();  // no controlling terminal: nothing it runs can take ours
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execve(path, argv, environ);
    _exit(127);
  }
  return pid;
}

}  // namespace

bool BackgroundChild::Start(const std::string& program, const std::vector<std::string>& args) {
  Stop();
  out_.clear();
  status_ = -1;
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgVector(strings);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  // Everything the child needs is made before it starts. vfork: the child borrows this
  // process's memory until its exec instead of a copy of it, and this process waits
  // meanwhile; every signal is held until the child has put its handlers back to the
  // defaults and until EndBackgroundChild knows the child.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const pid_t pid = StartInBackground(program.c_str(), argv.data(), null, pipeFds[1]);
  if (pid > 0) g_background_child.store(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(null);
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return false;
  }
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = pipeFds[0];
  return true;
}

bool BackgroundChild::Read() {
  if (fd_ < 0) return status_ >= 0;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      const size_t room = OutputLimit - std::min(OutputLimit, out_.size());
      out_.append(buf, std::min(room, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;
    break;  // its end of the pipe is closed (or the pipe failed): the output is whole
  }
  close(fd_);
  fd_ = -1;
  Reap();
  return true;
}

void BackgroundChild::Stop() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  Reap();
}

void BackgroundChild::Reap() {
  if (pid_ <= 0) return;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) {
    // Still there although asked to stop, or done writing but not yet gone: a program
    // that closes its output and goes on is not waited for.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while ((r = waitpid(pid_, &st, 0)) < 0 && errno == EINTR) {
    }
  }
  status_ = r == pid_ ? StatusOf(st) : 255;
  g_background_child.store(0);
  pid_ = -1;
}

void EndBackgroundChild() {
  const pid_t pid = g_background_child.exchange(0);
  if (pid > 0) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
}

}  // namespace wx
