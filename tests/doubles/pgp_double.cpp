// A stand-in for PGP in the tests. It records how it was run and does what a script
// tells it, so a test can check the exact argument vector a PGP operation built, type a
// pass phrase at its prompt and choose what it prints, writes and returns.
//
// Environment:
//   WX_DOUBLE_LOG     file the run is appended to (records "key len:bytes\n"): run, then
//                     one arg per argument (argv[0] first), then file + content for every
//                     argument naming an existing regular file; then what the script logs
//                     (input, env, tty, grandchild, note) and exit.
//   WX_DOUBLE_SCRIPT  the script, one command a line; TEXT takes \n \r \t \e \a \\ \xHH:
//     print TEXT          TEXT and a line end on stdout      write TEXT    TEXT alone
//     eprint TEXT         TEXT and a line end on stderr
//     readline [TEXT]     TEXT as a prompt, then a line from the terminal, logged as input
//     readpass [TEXT]     the same with echo off (before the prompt shows), as PGP reads
//                         a pass phrase
//     output PATH TEXT    PATH written with TEXT              copy SRC DST  a file copied
//     cat PATH            PATH copied to stdout
//     tty                 logs the terminal's size and modes  env NAME      logs $NAME
//     note TEXT           logs TEXT                           sleep MS      waits
//     hang                waits until a signal ends it        close-tty     closes 0, 1, 2
//     grandchild MS       leaves a process holding the terminal for MS ms (its pid logged)
//     exit N              ends with exit code N (the default is 0)
//     next                the commands after it are for the next run (the last part
//                         serves every later run)
//     signature-status    this script answers the background check's runs (first argument
//                         --signature-status); without it such a run is a PGP 2.6's: it
//                         ends at once with 1, logging nothing and touching no file, and the
//                         script is left for the runs of the operations
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_log_path;

void Log(const std::string& key, const std::string& value) {
  if (g_log_path.empty()) return;
  const int fd = open(g_log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string record = key + " " + std::to_string(value.size()) + ":" + value + "\n";
  [[maybe_unused]] ssize_t n = write(fd, record.data(), record.size());
  close(fd);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// How many runs the log holds already.
int RunsLogged() {
  std::string log;
  if (g_log_path.empty() || !ReadWholeFile(g_log_path, log)) return 0;
  int runs = 0;
  size_t pos = 0;
  while (pos < log.size()) {
    const size_t space = log.find(' ', pos);
    const size_t colon = log.find(':', space);
    if (space == std::string::npos || colon == std::string::npos) break;
    const size_t len = std::strtoul(log.c_str() + space + 1, nullptr, 10);
    if (log.compare(pos, space - pos, "run") == 0) ++runs;
    pos = colon + 1 + len + 1;
  }
  return runs;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'a':
        out += '\a';
        break;
      case 'x':
        if (i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            isxdigit(static_cast<unsigned char>(s[i + 2]))) {
          out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += 'x';
        }
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int TerminalFd() {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  return fd >= 0 ? fd : dup(0);
}

std::string ReadLine(bool echo, const std::string& prompt) {
  const int fd = TerminalFd();
  termios saved{};
  const bool isTty = tcgetattr(fd, &saved) == 0;
  if (isTty && !echo) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSANOW, &quiet);  // TCSANOW: what was typed ahead stays
  }
  WriteAll(fd, prompt);
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  if (isTty && !echo) {
    tcsetattr(fd, TCSANOW, &saved);
    WriteAll(fd, "\n");
  }
  close(fd);
  return line;
}

void LogTty() {
  winsize ws{};
  termios t{};
  const int fd = TerminalFd();
  const bool size = ioctl(fd, TIOCGWINSZ, &ws) == 0;
  const bool modes = tcgetattr(fd, &t) == 0;
  close(fd);
  if (!size || !modes) {
    Log("tty", "none");
    return;
  }
  Log("tty", "rows=" + std::to_string(ws.ws_row) + " cols=" + std::to_string(ws.ws_col) +
                 " icanon=" + std::to_string((t.c_lflag & ICANON) != 0) +
                 " echo=" + std::to_string((t.c_lflag & ECHO) != 0) +
                 " isig=" + std::to_string((t.c_lflag & ISIG) != 0));
}

void Grandchild(int ms) {
  // Survives the hang-up its session leader's end sends, holding the terminal; ignored
  // before the fork, as the hang-up may come before the grandchild ever runs.
  signal(SIGHUP, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    usleep(static_cast<useconds_t>(ms) * 1000);
    _exit(0);
  }
  signal(SIGHUP, SIG_DFL);
  if (pid > 0) Log("grandchild", std::to_string(pid));
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "pgp-double: %s\n", why.c_str());
  Log("note", "script error: " + why);
  std::exit(99);
}

int Run(const std::vector<std::string>& script) {
  for (const std::string& line : script) {
    const size_t space = line.find(' ');
    const std::string cmd = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (cmd == "print") {
      WriteAll(1, Unescape(rest) + "\n");
    } else if (cmd == "write") {
      WriteAll(1, Unescape(rest));
    } else if (cmd == "eprint") {
      WriteAll(2, Unescape(rest) + "\n");
    } else if (cmd == "readline" || cmd == "readpass") {
      Log("input", ReadLine(cmd == "readline", Unescape(rest)));
    } else if (cmd == "output") {
      const size_t s = rest.find(' ');
      if (s == std::string::npos) Fail("output needs a path and a text");
      std::ofstream out(rest.substr(0, s), std::ios::binary | std::ios::trunc);
      out << Unescape(rest.substr(s + 1));
      if (!out) Fail("cannot write " + rest.substr(0, s));
    } else if (cmd == "copy") {
      const size_t s = rest.find(' ');
      std::string content;
      if (s == std::string::npos || !ReadWholeFile(rest.substr(0, s), content)) {
        Fail("cannot copy " + rest);
      }
      std::ofstream out(rest.substr(s + 1), std::ios::binary | std::ios::trunc);
      out << content;
    } else if (cmd == "cat") {
      std::string content;
      if (!ReadWholeFile(rest, content)) Fail("cannot read " + rest);
      WriteAll(1, content);
    } else if (cmd == "tty") {
      LogTty();
    } else if (cmd == "env") {
      const char* v = std::getenv(rest.c_str());
      Log("env", v ? rest + "=" + v : rest + " unset");
    } else if (cmd == "note") {
      Log("note", Unescape(rest));
    } else if (cmd == "sleep") {
      usleep(static_cast<useconds_t>(std::atoi(rest.c_str())) * 1000);
    } else if (cmd == "ignore-hup") {
      signal(SIGHUP, SIG_IGN);
    } else if (cmd == "kill-parent") {
      kill(getppid(), std::atoi(rest.c_str()));
    } else if (cmd == "hang") {
      for (;;) pause();
    } else if (cmd == "close-tty") {
      close(0);
      close(1);
      close(2);
    } else if (cmd == "grandchild") {
      Grandchild(std::atoi(rest.c_str()));
    } else if (cmd == "exit") {
      return std::atoi(rest.c_str());
    } else if (cmd == "signature-status") {
      // read with the script
    } else {
      Fail("unknown command: " + line);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* log = std::getenv("WX_DOUBLE_LOG")) g_log_path = log;
  // The script, in its parts.
  std::vector<std::vector<std::string>> parts(1);
  bool answersSignatureStatus = false;
  if (const char* path = std::getenv("WX_DOUBLE_SCRIPT")) {
    std::ifstream in(path);
    if (!in) Fail(std::string("cannot read the script ") + path);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line == "signature-status") answersSignatureStatus = true;
      if (line == "next") {
        parts.emplace_back();
      } else {
        parts.back().push_back(line);
      }
    }
  }
  // Wendax asks its PGP program in the background whether it makes the signature check,
  // at any moment of a test; an operation's script (which may write files or wait at a
  // prompt) must not run then, nor count as a run.
  if (argc > 1 && std::strcmp(argv[1], "--signature-status") == 0 && !answersSignatureStatus)
    return 1;

  const int previousRuns = RunsLogged();
  Log("run", "");
  for (int i = 0; i < argc; ++i) Log("arg", argv[i]);
  for (int i = 1; i < argc; ++i) {
    struct stat st {};
    std::string content;
    if (stat(argv[i], &st) == 0 && S_ISREG(st.st_mode) && ReadWholeFile(argv[i], content)) {
      Log("file", argv[i]);
      Log("content", content);
    }
  }

  // The part of the script for this run.
  const size_t part = std::min(static_cast<size_t>(previousRuns), parts.size() - 1);
  const int code = Run(parts[part]);
  Log("exit", std::to_string(code));
  return code;
}
