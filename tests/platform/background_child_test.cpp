// The background child, started without copying this process: what it writes comes back
// whole, it runs without our terminal and with /dev/null for input, its exit status (127
// when it cannot be started) is kept, and Stop ends one that goes on.
#include "platform/background_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace wx {
namespace {

// Waits for the child's pipe until it has closed its output (five seconds at most).
bool Finish(BackgroundChild& child) {
  for (int i = 0; i < 500; ++i) {
    if (child.Read()) return true;
    pollfd p{child.Fd(), POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  return false;
}

TEST(BackgroundChild, OutputStatusAndItsOwnSession) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string output;
    int status;
  } cases[] = {
      // A session of its own: no controlling terminal; input is empty.
      {"/bin/sh", {"-c", "cat; tty || true; echo out; echo err >&2; exit 3"}, "not a tty\nout\n", 3},
      {"/nonexistent/program", {}, "", 127},
      {"/bin/sh", {"-c", "kill -TERM $$"}, "", 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    BackgroundChild child;
    ASSERT_TRUE(child.Start(c.program, c.args));
    ASSERT_TRUE(Finish(child));
    EXPECT_EQ(child.Output(), c.output);
    EXPECT_EQ(child.Status(), c.status);
    EXPECT_EQ(child.Fd(), -1);
  }
}

// A signal that comes while the child starts is held until the child has its own
// handlers: ours still work afterwards, and Stop ends a child that goes on.
TEST(BackgroundChild, StopEndsOneThatGoesOnAndOurHandlersStay) {
  static volatile sig_atomic_t got = 0;
  struct sigaction sa {};
  sa.sa_handler = [](int) { got = 1; };
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  BackgroundChild child;
  ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo started; exec sleep 60"}));
  EXPECT_GE(child.Fd(), 0);
  ::raise(SIGUSR1);
  EXPECT_EQ(got, 1);
  child.Stop();
  EXPECT_EQ(child.Fd(), -1);
  EXPECT_EQ(child.Status(), 128 + SIGKILL);
  ::sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
}  // namespace wx
