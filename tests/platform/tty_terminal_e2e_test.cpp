// The real terminal end to end: the test program (tty_demo.cpp) runs in tmux; what tmux
// shows must be the cell buffer the program held, keys and mouse reports must arrive as
// the system's codes, and every way out must give the terminal back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "harness/tmux_session.h"
#include "platform/tty_terminal.h"

namespace wx {
namespace {

using test::DescribeDifference;
using test::TmuxSession;

const std::string Demo = WX_BINARY_DIR "/wx_tty_demo";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ReadDump(const std::string& path, ScreenBuffer& s) {
  const std::string data = ReadFile(path);
  if (data.size() < 2 * ScreenCells) return false;
  for (int i = 0; i < ScreenCells; ++i)
    s.Cells[i] = Cell{Cp437ToUnicode(static_cast<uint8_t>(data[2 * i])), static_cast<uint8_t>(data[2 * i + 1])};
  std::istringstream rest(data.substr(2 * ScreenCells));
  int visible = 0, start = 0, end = 0;
  rest >> s.Cursor.Col >> s.Cursor.Row >> visible >> start >> end;
  s.Cursor.Visible = visible;
  s.Cursor.Start = static_cast<uint8_t>(start);
  s.Cursor.End = static_cast<uint8_t>(end);
  return true;
}

class TtyEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux is missing (scripts/deps.sh installs it)";
    // A parameterised test's name holds a slash ("TerminalIsGivenBack/NormalEnd").
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = std::filesystem::temp_directory_path() /
           ("wx-tty-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // What tmux shows equals what the program last presented (tmux may lag a moment).
  void ExpectScreenMatchesDump(TmuxSession& tmux) {
    std::string difference;
    for (int attempt = 0; attempt < 100; ++attempt) {
      ScreenBuffer want;
      if (ReadDump(dir_ + "/screen", want)) {
        auto got = tmux.CaptureCells();
        // tmux does not report the cursor's shape.
        got.screen.Cursor.Start = want.Cursor.Start;
        got.screen.Cursor.End = want.Cursor.End;
        difference = DescribeDifference(want, got.screen);
        if (got.unmapped != 0) difference += std::to_string(got.unmapped) + " cells unmapped\n";
        if (difference.empty()) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ADD_FAILURE() << difference;
  }

  std::string dir_;
};

TEST_F(TtyEndToEnd, ScreenShowsTheCellBuffer) {
  TmuxSession tmux(Demo + " --dump " + dir_ + "/screen");
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  ExpectScreenMatchesDump(tmux);
  EXPECT_EQ(tmux.Query("#{alternate_on} #{mouse_sgr_flag} #{mouse_button_flag}"), "1 1 1");
  // Only the Linux console can tell which modifiers are held without a key.
  EXPECT_NE(tmux.Capture().find("modifiers unknown"), std::string::npos);
  // Incremental frames: echoed keys, the cursor hidden and shown again as a block.
  tmux.SendKeys({"x", "y", "h"});
  ASSERT_TRUE(tmux.WaitForText("Last Key 0x6800"));
  ExpectScreenMatchesDump(tmux);
  EXPECT_EQ(tmux.Query("#{cursor_flag}"), "0");
  tmux.SendKeys({"h", "b"});
  ASSERT_TRUE(tmux.WaitForText("Last Key 0x6200"));
  ExpectScreenMatchesDump(tmux);
}

TEST_F(TtyEndToEnd, KeysAndMouseArriveAsCodes) {
  TmuxSession tmux(Demo);
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  struct Case {
    std::vector<std::string> keys;  // tmux key names; one element starting "\x1b[" is raw
    std::string shown;
  };
  const Case cases[] = {
      {{"t"}, "Key 0x7400 U+0074"},
      {{"T"}, "Key 0x5400 U+0054"},
      {{"Up"}, "Key 0x0048 U+0000"},
      {{"Down"}, "Key 0x0050 U+0000"},
      {{"Home"}, "Key 0x0047 U+0000"},
      {{"End"}, "Key 0x004F U+0000"},
      {{"PPage"}, "Key 0x0049 U+0000"},
      {{"NPage"}, "Key 0x0051 U+0000"},
      {{"IC"}, "Key 0x0052 U+0000"},
      {{"DC"}, "Key 0x0053 U+0000"},
      {{"F1"}, "Key 0x003B U+0000"},
      {{"F9"}, "Key 0x0043 U+0000"},
      {{"BSpace"}, "Key 0x0800 U+007F"},
      {{"C-h"}, "Key 0x0800 ctrl U+0008"},
      {{"Tab"}, "Key 0x0900 U+0009"},
      {{"Enter"}, "Key 0x0D00 U+000D"},
      {{"Escape"}, "Key 0x1B00 U+001B"},
      {{"C-c"}, "Key 0x0300 ctrl U+0003"},
      {{"C-z"}, "Key 0x1A00 ctrl U+001A"},
      {{"C-s"}, "Key 0x1300 ctrl U+0013"},
      {{"C-q"}, "Key 0x1100 ctrl U+0011"},
      {{"M-a"}, "Key 0x001E alt U+0061"},
      {{"M-m"}, "Key 0x0032 alt U+006D"},
      {{"S-Up"}, "Key 0x0048 shift U+0000"},
      {{"C-Up"}, "Key 0x0048 ctrl U+0000"},
      {{"-l", "\xc3\xa4"}, "Key 0x8400 U+00E4"},
      {{"-l", "\xe2\x82\xac"}, "Key 0x00FF U+20AC"},
      {{"\x1b[<0;10;5M"}, "Mouse press 1 at 9,4"},
      {{"\x1b[<32;12;6M"}, "Mouse drag 1 at 11,5"},
      {{"\x1b[<0;14;7m"}, "Mouse release 1 at 13,6"},
      {{"\x1b[<2;80;25M"}, "Mouse press 2 at 79,24"},
  };
  for (const Case& c : cases) {
    if (c.keys.size() == 1 && c.keys[0].rfind("\x1b[", 0) == 0) {
      tmux.SendBytes(c.keys[0]);
    } else if (c.keys[0] == "-l") {
      tmux.SendText(c.keys[1]);
    } else {
      tmux.SendKeys({c.keys[0]});
    }
    EXPECT_TRUE(tmux.WaitForText("Last " + c.shown, 3000)) << c.shown << "\n" << tmux.Capture();
  }
}

TEST_F(TtyEndToEnd, DiscardInputDropsWhatWasTyped) {
  TmuxSession tmux(Demo);
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  tmux.SendKeys({"d"});
  ASSERT_TRUE(tmux.WaitForText("Last Key 0x6400"));
  tmux.SendKeys({"z", "Up"});  // the program sleeps, then discards these
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Last Key 0x7900"));
  const std::string screen = tmux.Capture();
  EXPECT_EQ(screen.find("0x7A00"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("0x0048"), std::string::npos) << screen;
}

TEST_F(TtyEndToEnd, SmallTerminalShowsANoticeUntilLargeEnough) {
  TmuxSession tmux(Demo + " --dump " + dir_ + "/screen");
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  tmux.Resize(70, 20);
  ASSERT_TRUE(tmux.WaitForText("Please make the terminal at least 80 x 24 (it is 70 x 20)"))
      << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Terminal test"), std::string::npos);
  EXPECT_NE(tmux.Capture().find("Esc or Q quits"), std::string::npos);
  tmux.SendKeys({"x", "Up"});  // dropped: nobody can see what they would do
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  ExpectScreenMatchesDump(tmux);
  EXPECT_EQ(tmux.Capture().find("0x7800"), std::string::npos);
  EXPECT_EQ(tmux.Capture().find("0x0048"), std::string::npos);
}

struct ExitCase {
  const char* name;
  const char* key;  // a key for the program, or nullptr to send `signal`
  int signal;
  int status;  // as the shell reports it
  const char* shown = nullptr;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class TtyExitPaths : public TtyEndToEnd, public testing::WithParamInterface<ExitCase> {};

TEST_P(TtyExitPaths, TerminalIsGivenBack) {
  const ExitCase& c = GetParam();
  const std::string cmd = "ulimit -c 0; echo BEFORE; stty -g > " + dir_ + "/before; " + Demo +
                          " --pid " + dir_ + "/pid; echo \"AFTER $?\"; stty -g > " + dir_ +
                          "/after; sleep 60";
  TmuxSession tmux(cmd);
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  if (c.key) {
    tmux.SendKeys({c.key});
  } else {
    const int pid = std::stoi(ReadFile(dir_ + "/pid"));
    ASSERT_EQ(kill(pid, c.signal), 0);
  }
  ASSERT_TRUE(tmux.WaitForText("AFTER " + std::to_string(c.status))) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("BEFORE"), std::string::npos) << screen;  // the normal screen is back
  EXPECT_EQ(screen.find("Terminal test"), std::string::npos) << screen;
  if (c.shown) {
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
  // The shell makes the file before stty has written into it.
  for (int i = 0; i < 100 && ReadFile(dir_ + "/after").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadFile(dir_ + "/after"), ReadFile(dir_ + "/before"));
  EXPECT_EQ(tmux.Query("#{alternate_on} #{mouse_any_flag} #{wrap_flag} #{cursor_flag}"), "0 0 1 1");
}

INSTANTIATE_TEST_SUITE_P(
    Tty, TtyExitPaths,
    testing::Values(ExitCase{"NormalEnd", "F10", 0, 0},
                    ExitCase{"ExceptionCaughtInMain", "e", 0, 3, "caught: asked for"},
                    ExitCase{"ExitCall", "q", 0, 4}, ExitCase{"Abort", "a", 0, 128 + SIGABRT},
                    ExitCase{"CrashSignal", "s", 0, 128 + SIGSEGV},
                    ExitCase{"Term", nullptr, SIGTERM, 128 + SIGTERM},
                    ExitCase{"HangUp", nullptr, SIGHUP, 128 + SIGHUP},
                    ExitCase{"Interrupt", nullptr, SIGINT, 128 + SIGINT},
                    ExitCase{"FloatingPoint", nullptr, SIGFPE, 128 + SIGFPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TtyEndToEnd, PlainModeWritesLinesThatStay) {
  TmuxSession plain(Demo + " --plain; echo \"AFTER $?\"; sleep 60");
  ASSERT_TRUE(plain.WaitForText("\xe2\x96\xa0 Plain mode: press a key")) << plain.Capture();
  EXPECT_EQ(plain.Query("#{alternate_on}"), "0");
  plain.SendKeys({"M-x"});
  ASSERT_TRUE(plain.WaitForText("Terminal test"));
  plain.SendKeys({"F10"});
  ASSERT_TRUE(plain.WaitForText("AFTER 0"));
  EXPECT_NE(plain.Capture().find("\xe2\x96\xa0 Plain key: Key 0x002D alt U+0078"),
            std::string::npos)
      << plain.Capture();
}

// Stopped from outside, the program leaves the alternate screen and mouse reporting while
// it is stopped; continued, it takes them again and redraws.
TEST_F(TtyEndToEnd, StopGivesTheTerminalBackAndContinueRedraws) {
  TmuxSession tmux(Demo + " --pid " + dir_ + "/pid --dump " + dir_ + "/screen");
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  const int pid = std::stoi(ReadFile(dir_ + "/pid"));
  const std::string flags = "#{alternate_on} #{mouse_any_flag}";
  ASSERT_EQ(tmux.Query(flags), "1 1");
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  std::string stopped;
  for (int i = 0; i < 100 && (stopped = tmux.Query(flags)) != "0 0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(stopped, "0 0");
  EXPECT_EQ(tmux.Query("#{cursor_flag} #{wrap_flag}"), "1 1");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  std::string continued;
  for (int i = 0; i < 100 && (continued = tmux.Query(flags)) != "1 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(continued, "1 1");
  ASSERT_TRUE(tmux.WaitForText("Terminal test"));
  ExpectScreenMatchesDump(tmux);
  tmux.SendKeys({"F10"});
}

TEST(TtyTerminal, NotATerminalGetsOneErrorLineAndExitCode1) {
  const std::string dir =
      std::filesystem::temp_directory_path() / ("wx-tty-redirect-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string cmd = Demo + " < /dev/null > " + dir + "/out 2> " + dir + "/err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(dir + "/out"), "");  // no escape sequences in a file
  const std::string err = ReadFile(dir + "/err");
  EXPECT_EQ(err.rfind("wendax: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(CheckInteractiveTerminal().has_value());  // the test runner has no terminal either
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// Output of the demo on a bare pseudo-terminal until `text` has come (or 5 s passed).
bool ReadUntil(int master, std::string& got, const std::string& text) {
  for (int i = 0; i < 500 && got.find(text) == std::string::npos; ++i) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got.find(text) != std::string::npos;
}

// The question about left and right margins goes out once in full-screen mode; the
// answer is taken (no key comes of it), and leaving turns the margins mode off again.
TEST(TtyTerminal, AsksForMarginsAndLeavesThemOff) {
  int master = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("TMUX");
    ::execl(Demo.c_str(), Demo.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string got;
  EXPECT_TRUE(ReadUntil(master, got, "\x1b[?69$p"));
  const std::string answer = "\x1b[?69;2$y";
  ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  const std::string key = "x";
  ASSERT_EQ(::write(master, key.data(), key.size()), 1);
  EXPECT_TRUE(ReadUntil(master, got, "Last Key 0x7800"));  // the answer was no key
  const std::string f10 = "\x1b[21~";
  ASSERT_EQ(::write(master, f10.data(), f10.size()), static_cast<ssize_t>(f10.size()));
  EXPECT_TRUE(ReadUntil(master, got, "\x1b[?69l"));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  EXPECT_EQ(got.find("\x1b[?69$p"), got.rfind("\x1b[?69$p"));  // asked once
}

}  // namespace
}  // namespace wx
