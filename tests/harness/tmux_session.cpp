/*
 * Drives a private tmux server by running the tmux command once for every action and reading what
 * it prints. The constructor writes a configuration, starts the server under a unique socket name
 * and marks the session alive; from then on input, resizing, captures and queries all pass through
 * Tmux, which adds that socket name. CaptureCells feeds the coloured capture to a TerminalReplay
 * to get DOS cells. Kill ends the server once, and the destructor calls it before removing the
 * directory.
 */
#include "harness/tmux_session.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace wx::test {

namespace {

// Runs argv with the environment given; returns stdout, sets the exit code.
std::string RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       int* exitCode) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy to stdout must come before the closes, which run in this order in the child. Its
  // stderr is not redirected, so error messages are not in the returned text.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  // These pointers lead into the strings of args and env, which must stay unchanged until the
  // spawn call returns.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading: while it is open, read would never
  // report the end of the output.
  close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  // Waiting comes after the output is drained, as a child with much to print would block on a full
  // pipe and never exit.
  if (rc == 0) waitpid(pid, &status, 0);
  // 127 stands for a program that could not be started, 128 for one that did not exit by itself,
  // such as one ended by a signal.
  if (exitCode) *exitCode = rc != 0 ? 127 : WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return text;
}

// The tests' environment for tmux: UTF-8 (so glyphs survive capture-pane), and not
// nested in a tmux that runs the tests.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The old locale entries are left out so that the ones added below are the only ones; LC_ALL
    // also overrides any other LC_ variable still in the list.
    if (!std::strncmp(*e, "TMUX", 4) || !std::strncmp(*e, "LC_ALL=", 7) ||
        !std::strncmp(*e, "LANG=", 5))
      continue;
    env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("LANG=C.UTF-8");
  return env;
}

}  // namespace

bool TmuxSession::Available() {
  int code = 0;
  RunProgram({"tmux", "-V"}, TmuxEnvironment(), &code);
  return code == 0;
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) {
  static std::atomic<int> counter{0};
  // The process ID keeps test programs running side by side apart, and the counter keeps sessions
  // within one program apart.
  socket_ = "wx-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  dir_ = (std::filesystem::temp_directory_path() / socket_).string();
  std::filesystem::create_directories(dir_);
  const std::string conf = dir_ + "/tmux.conf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before tmux reads it.
  std::ofstream(conf) << "set -g escape-time 10\n"
                         "set -g status off\n"
                         "set -g remain-on-exit on\n"
                         "set -g history-limit 0\n";
  int code = 0;
  const std::string out =
      RunProgram({"tmux", "-u", "-L", socket_, "-f", conf, "new-session", "-d", "-s", "wx", "-x",
                  std::to_string(cols), "-y", std::to_string(rows), "/bin/sh", "-c", command},
                 TmuxEnvironment(), &code);
  if (code != 0) throw std::runtime_error("tmux did not start: " + out);
  alive_ = true;
}

TmuxSession::~TmuxSession() {
  Kill();
  // With the error code a failed removal is ignored instead of thrown; an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args, int* exitCode) {
  std::vector<std::string> all = {"tmux", "-u", "-L", socket_};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(all, TmuxEnvironment(), exitCode);
}

void TmuxSession::SendKeys(std::initializer_list<std::string> keys) {
  std::vector<std::string> args = {"send-keys", "-t", "wx"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendText(const std::string& text) {
  Tmux({"send-keys", "-t", "wx", "-l", text});
}

void TmuxSession::SendBytes(const std::string& bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "wx", "-H"};
  // The unsigned type matters: a negative char would be widened to something like ffffffe9 and cut
  // short in the buffer. Here byte 0xE9 gives "e9" and Escape "1b".
  for (unsigned char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  Tmux(args);
}

void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", "wx", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::Capture() {
  return Tmux({"capture-pane", "-p", "-N", "-t", "wx"});
}

std::vector<std::string> TmuxSession::CaptureLines() {
  std::vector<std::string> lines;
  const std::string text = Capture();
  size_t start = 0;
  // The newline that ends the text adds no empty line, but empty rows inside it are kept:
  // "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Looks before checking the time, so even a timeout of 0 gets one capture. The text must lie
// within one row, since rows are separated by newlines in the capture.
bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Capture().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

VtermSnapshot TmuxSession::CaptureCells() {
  const std::string text = Tmux({"capture-pane", "-p", "-N", "-e", "-t", "wx"});
  TerminalReplay term;
  // Turns automatic wrapping off, so that a row wider than the emulator cannot run on into the
  // next one.
  term.Feed("\x1b[?7l");
  int row = 1;
  size_t start = 0;
  while (start < text.size() && row <= ScreenRows) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Places each row explicitly, because a bare newline would move down without returning to
    // column 1. Using one emulator for all rows lets colours set in one row carry over to the
    // next.
    term.Feed("\x1b[" + std::to_string(row) + "H");
    term.Feed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++row;
  }
  VtermSnapshot snap = term.Snapshot();
  // The replay leaves its cursor wherever the last row ended, so tmux's own replaces it. "79 24 1"
  // becomes column 80, row 25, shown; the shape is not asked for.
  const std::string cursor = Query("#{cursor_x} #{cursor_y} #{cursor_flag}");
  int x = 0, y = 0, flag = 1;
  if (std::sscanf(cursor.c_str(), "%d %d %d", &x, &y, &flag) == 3) {
    snap.screen.Cursor.Col = x + 1;
    snap.screen.Cursor.Row = y + 1;
    snap.screen.Cursor.Visible = flag != 0;
  }
  return snap;
}

std::string TmuxSession::Query(const std::string& format) {
  std::string out = Tmux({"display-message", "-p", "-t", "wx", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::Kill() {
  if (!alive_) return;
  // Cleared first, so that the destructor does nothing more after an explicit Kill.
  alive_ = false;
  Tmux({"kill-server"});
  // The server leaves its socket behind; it lives where tmux puts sockets for -L.
  const char* base = std::getenv("TMUX_TMPDIR");
  const std::string socketPath = std::string(base && *base ? base : "/tmp") + "/tmux-" +
                                 std::to_string(getuid()) + "/" + socket_;
  unlink(socketPath.c_str());
}

}  // namespace wx::test
