// A child program run in the background while the user goes on working: it never sees
// the terminal (a session of its own, standard input and error on /dev/null), and what it
// writes on standard output comes back on a pipe that the caller's key wait watches, so
// nothing waits for it and nothing asks it again and again.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wx {

class BackgroundChild {
 public:
  BackgroundChild() = default;
  ~BackgroundChild() { Stop(); }
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;

  // Starts program (a path, run directly: no shell, no PATH search) with argv[0] =
  // program and then args, in the current directory, with the parent's environment.
  // False when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // The pipe to wait on while it runs; -1 when none runs.
  int Fd() const { return fd_; }
  // Takes what the child has written, without waiting. True once it has closed its
  // output; it has then been reaped and Output() is all it wrote (at most OutputLimit
  // bytes are kept).
  bool Read();
  const std::string& Output() const { return out_; }
  // The exit status (0..255, 128 + N after signal N), or -1 while running.
  int Status() const { return status_; }
  // Ends the child (its whole process group) and reaps it; the pipe is closed.
  void Stop();

  static constexpr size_t OutputLimit = 64 * 1024;

 private:
  void Reap();

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  int status_ = -1;
};

// For the handler of a signal that ends the program: ends the background child, if one
// runs. Async-signal-safe.
void EndBackgroundChild();

}  // namespace wx
