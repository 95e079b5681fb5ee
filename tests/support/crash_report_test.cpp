// A crash writes ERR.LOG from the signal handler, with the screen as the cell buffer
// held it, then gives the terminal back, says on standard error where the report is and
// dies of the same signal.
#include "support/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/cp437.h"
#include "platform/tty_restore.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;

// One signal to die of and what the run must leave behind: number goes into the line on standard
// error, the three strings into the last lines of ERR.LOG.
struct Crash {
  int sig;
  int number;
  const char* numberLine;
  const char* errorLine;
  const char* operationLine;
};

// Each case runs in a forked child, because the signal has to kill the process it is raised in;
// the parent then judges the wait status, the pipe and the log.
TEST(CrashReport, WrittenFromTheHandlerThenTheSignalKills) {
  const Crash crashes[] = {
      {SIGSEGV, 204, "A runtime error 204 occured at $FFFF:000B", " Error: Invalid pointer operation",
       " Operation: signal SIGSEGV (Segmentation fault)"},
      {SIGFPE, 200, "A runtime error 200 occured at $FFFF:0008", " Error: Division by zero",
       " Operation: signal SIGFPE (Floating point exception)"},
      {SIGABRT, 255, "A runtime error 255 occured at $FFFF:0006",
       " Error: An unknown Runtime error has occured", " Operation: signal SIGABRT (Aborted)"},
  };
  for (const Crash& c : crashes) {
    TempDir dir;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A zero core limit keeps the deliberate crashes from leaving core files.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      ScreenBuffer screen;
      const char* shown = "Signing message...";
      // With 80 cells to a row, 80 * 2 + 3 puts the text in the third row after three blanks,
      // which the log comparison below relies on.
      for (size_t i = 0; shown[i]; ++i)
        screen.Cells[80 * 2 + 3 + i].Ch = Cp437ToUnicode(static_cast<uint8_t>(shown[i]));
      // Standard error and the terminal output share one pipe, so the order of the two writes can
      // be checked.
      dup2(out[1], STDERR_FILENO);
      termios none{};
      tty_restore::Arm(-1, out[1], none);
      tty_restore::SetLeaveSequence("<left>");
      // The first directory does not exist, so the report has to go to the second.
      crash_report::Prepare("Joe Sysop", {dir.File("missing"), dir.Path()}, &screen);
      tty_restore::SetCrashHook(crash_report::WriteCrashReport);
      raise(c.sig);
      _exit(0);  // not reached
    }
    // While the parent keeps its own write end open, the read loop would never see the end of the
    // pipe.
    close(out[1]);
    int status = 0;
    // Waiting before reading works because the child writes one short line, which fits in the
    // pipe's buffer.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
      said.append(buf, static_cast<size_t>(n));
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.sig;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    // The terminal is given back first, then standard error is told where the report is.
    EXPECT_EQ(said, "<left>wendax: fatal error " + std::to_string(c.number) + ", see " +
                        dir.File("ERR.LOG") + "\n");
    const std::string log = ReadBytes(dir.File("ERR.LOG"));
    // With position 0, rfind only matches at the very start of the log.
    EXPECT_EQ(log.rfind("Well, Joe Sysop, it seems that you have found a runtime error!\r\n", 0),
              0u);
    const std::string capture =
        "-------------------------SCREEN CAPTURE----------------------------------------\r\n";
    const size_t from = log.find(capture);
    ASSERT_NE(from, std::string::npos);
    // Two empty rows give two bare line ends, then come 3 blanks, 18 characters and a line end
    // without trailing blanks: 4 + 3 + 18 + 2 = 27.
    EXPECT_EQ(log.substr(from + capture.size(), 27), "\r\n\r\n   Signing message...\r\n");
    // The capture heading also closes the screen, so it is expected a second time here.
    const std::string tail =
        capture + c.numberLine + "\r\n\r\n" + c.errorLine + "\r\n" + c.operationLine + "\r\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 46);
  }
}

}  // namespace
}  // namespace wx
