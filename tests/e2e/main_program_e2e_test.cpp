// The real program in a real terminal, started as the README's run command starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "e2e/demo_environment.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

TEST(MainProgramInTmux, StartMenuKeysMouseQuitAndTheTerminalIsBack) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  const std::string screen = tmux.Capture();
  // The lines run under the menu window at column 40; their starts show.
  EXPECT_NE(screen.find("\u25A0 Located PGP in /"), std::string::npos);
  EXPECT_NE(screen.find("\u25A0 File: /"), std::string::npos);
  EXPECT_NE(screen.find("PGP front-end for FidoNet mail"), std::string::npos);
  EXPECT_EQ(tmux.Query("#{alternate_on}"), "1");

  // The bar moves with the keys: item 3 in the bar colour, item 1 no longer.
  tmux.SendKeys({"Down", "Down"});
  bool moved = false;
  for (int i = 0; i < 50 && !moved; ++i) {
    const auto cells = tmux.CaptureCells().screen;
    moved = cells.At(45, 8).Attr == 0x70 && cells.At(45, 6).Attr != 0x70;
    if (!moved) usleep(20000);
  }
  EXPECT_TRUE(moved);

  // A left click on the Quit row (screen row 23, item 18) picks it at once.
  tmux.SendBytes("\x1b[<0;45;23M\x1b[<0;45;23m");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0"));
  EXPECT_EQ(tmux.Query("#{alternate_on}"), "0");
  tmux.SendText("echo ready-$((40+2))");
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitForText("ready-42"));
}

// A terminal that cannot be taken (here no descriptor is left for the terminal's own
// pipe once the program is loaded) ends the run with one line on standard error and
// exit code 1, as a run without a terminal does; the terminal is as it was.
TEST(MainProgramInTmux, ATerminalThatCannotBeTakenGivesOneLineAndExitCode1) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
#if defined(__SANITIZE_ADDRESS__)
  // UBSan's type checks open files of their own: under four descriptors every virtual
  // call is reported as a fault before the program gets to its own error.
  GTEST_SKIP() << "the sanitizers need more descriptors than the limit leaves";
#endif
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  const std::string run = "cd " + demo.Dir() + " && WENDAX_HOME=" + demo.Dir() +
                          " PGPPATH=" + demo.Dir() + "/pgp sh -c 'ulimit -n 4; exec " + WX_WENDAX +
                          " NETMAIL.MSG FORCEMENU'; echo EXIT=$?; exec sh";
  test::TmuxSession tmux(run);
  ASSERT_TRUE(tmux.WaitForText("EXIT=")) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("wendax: Too many open files"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("terminate called"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Query("#{alternate_on}"), "0");
}

TEST(MainProgramInTmux, HelpAndGate) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  {
    test::TmuxSession tmux(demo.Command("-h"));
    ASSERT_TRUE(tmux.WaitForText("EXIT=0"));
    EXPECT_NE(tmux.Capture().find("Usage:"), std::string::npos);
  }
  // DELAY 0 without a held modifier quits at once, leaving the prompt on the screen.
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG"));
  ASSERT_TRUE(tmux.WaitForText("EXIT=0"));
  EXPECT_NE(tmux.Capture().find("Wendax: Quitting..."), std::string::npos);
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// A fatal read error (a keyring cut in the middle of a key) ends the run through the
// exit handler: the box, ERR.LOG with the screen as it was, then exit status 5 and a line
// on standard error that names the error and the log.
TEST(MainProgramInTmux, FatalErrorGivesTheBoxAndErrLog) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  const std::string ring = demo.Dir() + "/pgp/pubring.pgp";
  ASSERT_EQ(::truncate(ring.c_str(), 100), 0);  // inside the first key packet
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("BENG! A Runtime Error occured. Please see ERR.LOG"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("EXIT=5")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("wendax: fatal error 100, see " + demo.Dir() + "/ERR.LOG"),
            std::string::npos)
      << tmux.Capture();
  std::ifstream in(demo.Dir() + "/ERR.LOG", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log.find("Well, Demo User, it seems that you have found a runtime error!\r\n"), 0u);
  EXPECT_NE(log.find("A runtime error 100 occured at $"), std::string::npos);
  EXPECT_NE(log.find("\r\n Error: Disk Read Error\r\n Operation: Reading " + ring +
                     ": the file ends too early\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\xFE Located PGP in"), std::string::npos) << "the screen before the box";
  EXPECT_EQ(log.find("BENG"), std::string::npos);
}

void AppendToConfig(const test::DemoEnvironment& demo, const std::string& line) {
  std::ofstream(demo.Dir() + "/WENDAX.CFG", std::ios::app) << line << "\r\n";
}

// The program the pane's shell runs: its only child.
int ProgramPid(test::TmuxSession& tmux) {
  const std::string shell = tmux.Query("#{pane_pid}");
  std::ifstream in("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  in >> pid;
  return pid;
}

// At the gate the keyboard sends no signals: Ctrl-C and Ctrl-\ are keys pressed with Ctrl
// held, so they start the program instead of killing it.
TEST(MainProgramInTmux, GateTakesCtrlCombinationsAsKeys) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* key : {"C-c", "C-\\"}) {
    test::DemoEnvironment demo;
    ASSERT_TRUE(demo.Ok());
    AppendToConfig(demo, "DELAY=30");
    test::TmuxSession tmux(demo.Command("NETMAIL.MSG"));
    ASSERT_TRUE(tmux.WaitForText("Wendax: (")) << tmux.Capture();
    tmux.SendKeys({key});
    ASSERT_TRUE(tmux.WaitForText("Wendax Menu")) << key << "\n" << tmux.Capture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << key << "\n" << tmux.Capture();
  }
}

// A WENDAX.CFG that is a FIFO, or a link to /dev/zero, is refused at once with the line for
// an unreadable one; the program goes on with the defaults.
TEST(MainProgramInTmux, WendaxCfgThatIsNoFileIsRefused) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const bool fifo : {true, false}) {
    test::DemoEnvironment demo;
    ASSERT_TRUE(demo.Ok());
    const std::string cfg = demo.Dir() + "/WENDAX.CFG";
    ASSERT_EQ(::unlink(cfg.c_str()), 0);
    ASSERT_EQ(fifo ? ::mkfifo(cfg.c_str(), 0600) : ::symlink("/dev/zero", cfg.c_str()), 0);
    test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
    ASSERT_TRUE(tmux.WaitForText("Wendax Menu")) << tmux.Capture();
    // On the start screen, under the menu, and not left behind in the shell.
    EXPECT_NE(tmux.Capture().find("\u25A0 Could not open WENDAX.CFG in /"), std::string::npos)
        << tmux.Capture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("EXIT=0"));
    EXPECT_EQ(tmux.Capture().find("Could not open"), std::string::npos) << tmux.Capture();
  }
}

// Ended by a signal during the countdown (which hides the cursor), the program gives the
// cursor back.
TEST(MainProgramInTmux, KilledDuringTheCountdownTheCursorIsBack) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  AppendToConfig(demo, "DELAY=30");
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG"));
  ASSERT_TRUE(tmux.WaitForText("Wendax: ("));
  ASSERT_EQ(tmux.Query("#{cursor_flag}"), "0");
  const int pid = ProgramPid(tmux);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(tmux.WaitForText("EXIT=" + std::to_string(128 + SIGTERM)));
  EXPECT_EQ(tmux.Query("#{cursor_flag}"), "1");
}

}  // namespace
}  // namespace wx
