// The window demo: its flow on the test terminal, and the same program on a real terminal
// inside tmux, driven by keys sent through tmux and read back from the captured pane.
#include "tests/e2e/window_demo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "doubles/test_clock.h"
#include "doubles/test_terminal.h"

namespace wx::test {
namespace {

using L = WindowDemoLayout;

std::string PresentedRow(const TestTerminal& term, int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, y).Ch)));
  return s;
}

TEST(WindowDemoTest, RunsOnTheTestTerminal) {
  TestClock clock;
  TestTerminal term(clock);
  // Typed after each screen has appeared: a key for the message box, two Downs, Enter, and
  // a key for the result line.
  term.Push(InputEvent::Key(key::Char('x')), 1000);
  term.Push(InputEvent::Key(key::Down), 2000);
  term.Push(InputEvent::Key(key::Down), 2100);
  term.Push(InputEvent::Key(key::Enter), 3000);
  term.Push(InputEvent::Key(key::Char('q')), 4000);
  EXPECT_EQ(RunWindowDemo(term, clock), 3);
  EXPECT_EQ(PresentedRow(term, ScreenRows, 1, 13), "Picked item 3");
  // Every window closed: the pattern is back where they stood.
  EXPECT_EQ(term.Presented().At(L::OuterX1, L::OuterY1), (Cell{Cp437ToUnicode(0xB0), 0x17}));
  EXPECT_EQ(term.Presented().At(L::InnerX2 + 1, L::InnerY2 + 1), (Cell{Cp437ToUnicode(0xB0), 0x17}));
  EXPECT_EQ(term.Presented().At(L::MenuX2, L::MenuY1), (Cell{Cp437ToUnicode(0xB0), 0x17}));
}

#ifdef WX_WINDOW_DEMO
// A tmux server of its own for one test: an 80 x 25 window running one program.
class Tmux {
 public:
  explicit Tmux(const std::string& program) : socket_("wx-windows-" + std::to_string(getpid())) {
    Run("-f /dev/null new-session -d -s demo -x 80 -y 25 " + program +
        " \\; set-option -g escape-time 10 \\; set-option -g status off");
  }
  ~Tmux() { Run("kill-server"); }

  std::string Capture(bool colours = false) {
    return Output("capture-pane -p -N -t demo" + std::string(colours ? " -e" : ""));
  }
  void Send(const std::string& keys) { Run("send-keys -t demo " + keys); }
  // Waits up to five seconds for text to appear on the pane.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  int Run(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  std::string Output(const std::string& args) {
    std::string out;
    if (FILE* p = popen(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }
  std::string socket_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// The UTF-8 of a code page 437 text, as tmux shows it.
std::string U(const std::string& cp437) {
  return Cp437ToUtf8(cp437);
}
#endif

TEST(WindowDemoTest, InTmux) {
#ifndef WX_WINDOW_DEMO
  GTEST_SKIP() << "the window demo needs the real terminal (platform/tty_terminal.h), "
                  "which is not in this tree yet";
#else
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux(WX_WINDOW_DEMO);
  ASSERT_TRUE(tmux.WaitFor("Press a key")) << tmux.Capture();

  // Two nested windows and the message box over them.
  std::vector<std::string> rows = Lines(tmux.Capture());
  ASSERT_GE(rows.size(), 25u);
  EXPECT_NE(rows[L::OuterY1 - 1].find(U("\xC9\xCD\xCD")), std::string::npos) << rows[2];
  EXPECT_NE(rows[L::OuterY1 - 1].find(" Outer "), std::string::npos);
  EXPECT_NE(rows[L::InnerY1 - 1].find(U("\xDA")), std::string::npos);
  EXPECT_NE(rows[L::InnerY1 - 1].find(" Inner "), std::string::npos);
  EXPECT_NE(rows[11].find("Two windows are open"), std::string::npos);
  EXPECT_NE(rows[12].find("Press a key"), std::string::npos);
  // The message box is yellow on red (SGR 33 bright / 93, background 41).
  const std::vector<std::string> coloured = Lines(tmux.Capture(true));
  ASSERT_GE(coloured.size(), 12u);
  EXPECT_TRUE(std::regex_search(coloured[11], std::regex("\x1b\\[[0-9;]*41[;m]"))) << coloured[11];
  // The shadow of the inner window: right of its edge and below it the pattern's glyphs
  // stay, on black instead of blue.
  const std::regex shaded(U("\xB3") + "\x1b\\[[0-9;]*40m" + U("\xB0\xB0") + "\x1b\\[[0-9;]*44m");
  EXPECT_TRUE(std::regex_search(coloured[L::InnerY1 + 1], shaded)) << coloured[L::InnerY1 + 1];
  EXPECT_TRUE(std::regex_search(coloured[L::InnerY2],
                                std::regex("\x1b\\[[0-9;]*40m(" + U("\xB0") + "){35}")))
      << coloured[L::InnerY2];

  tmux.Send("x");
  ASSERT_TRUE(tmux.WaitFor(" Menu ")) << tmux.Capture();
  tmux.Send("Down");
  tmux.Send("Down");
  // The bar (black on light grey, SGR 30 and 47) on the third item.
  bool barOnThird = false;
  for (int i = 0; i < 100 && !barOnThird; ++i) {
    const std::vector<std::string> c = Lines(tmux.Capture(true));
    barOnThird = c.size() > 7 &&
                 c[L::FirstItemRow + 1].find("heck signature") != std::string::npos &&
                 std::regex_search(c[L::FirstItemRow + 1], std::regex("\x1b\\[[0-9;]*47[;m]"));
    if (!barOnThird) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(barOnThird) << tmux.Capture(true);
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Picked item 3")) << tmux.Capture();
  rows = Lines(tmux.Capture());
  EXPECT_EQ(rows[L::OuterY1 - 1].find(" Outer "), std::string::npos);  // all closed
  tmux.Send("q");
#endif
}

}  // namespace
}  // namespace wx::test
