/*
 * Runs the startup gate, which decides from the arguments, the keyboard and a countdown whether
 * the program starts, and tests the countdown timer by itself. RecordingGateIo stands in for
 * screen and keyboard: output is collected as text, and key presses are times on the shared
 * TestClock. Nothing really waits, since Idle moves that clock forward to the next event. GateTest
 * ties these together and counts how often the gate asks for the configuration.
 */
#include "control/startup_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "control/countdown_timer.h"
#include "doubles/test_clock.h"
#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

// A plain screen that records what was written, and a keyboard whose keys and modifier
// presses arrive at given test times.
class RecordingGateIo : public GateIo {
 public:
  explicit RecordingGateIo(TestClock& clock) : clock_(clock) {}
  void Write(const std::string& text, int color) override {
    // A negative colour means plain text. Coloured pieces are also kept one by one, so that tests
    // can pick them out by colour or position.
    if (color >= 0) colors.push_back({text, color});
    out += text;
  }
  void EndLine() override { out += "\n"; }
  // A cursor move leaves a mark in the text: ToColumn(9) is recorded as <9>.
  void ToColumn(int col) override { out += '<' + std::to_string(col) + ">"; }
  void ShowCursor(bool visible) override { cursor_visible = visible; }
  bool KeyWaiting() override {
    // The key is not consumed: once its time has come it keeps waiting, until a test sets key_at
    // again. -1 stands for no key at all.
    return key_at >= 0 && clock_.NowMs() >= static_cast<uint64_t>(key_at);
  }
  bool ModifierHeld() override {
    return modifier_at >= 0 && clock_.NowMs() >= static_cast<uint64_t>(modifier_at);
  }
  // Waits as the terminal does: until a key or a modifier press comes, or maxMs.
  void Idle(int maxMs) override {
    ++idles;
    uint64_t until = clock_.NowMs() + static_cast<uint64_t>(std::max(maxMs, 0));
    for (int64_t at : {key_at, modifier_at})
      if (at >= 0 && static_cast<uint64_t>(at) > clock_.NowMs())
        until = std::min(until, static_cast<uint64_t>(at));
    clock_.DelayMs(static_cast<int>(until - clock_.NowMs()));
  }

  std::string out;
  std::vector<std::pair<std::string, int>> colors;
  bool cursor_visible = true;
  int64_t key_at = -1, modifier_at = -1;
  int idles = 0;

 private:
  TestClock& clock_;
};

class GateTest : public ::testing::Test {
 protected:
  GateOutcome Run(std::vector<std::string> args) {
    return RunStartupGate(GateArgs{std::move(args)}, settings, io, clock, [&] { ++loads; });
  }
  // The counts written, in order.
  std::string Counts() const {
    std::string counts;
    for (const auto& [text, color] : io.colors)
      if (color == 14) counts += text;
    return counts;
  }
  // The clock must be declared before io, which keeps a reference to it.
  TestClock clock;
  RecordingGateIo io{clock};
  Settings settings;
  int loads = 0;
};

TEST_F(GateTest, HelpSwitchesAreExactAndComeBeforeTheConfiguration) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"?"}, {"-?"}, {"/?"}, {"-h"}, {"/h"}, {"-H"}, {"/H"}}) {
    io.out.clear();
    EXPECT_EQ(Run(args), GateOutcome::Quit);
    EXPECT_NE(io.out.find("Usage"), std::string::npos);
  }
  // Help needs no configuration, so the load callback must not have run for any of these forms.
  EXPECT_EQ(loads, 0);
  io.out.clear();
  // The second argument also skips the prompt, so the gate starts with no key pressed.
  EXPECT_EQ(Run({"-help", "x"}), GateOutcome::Start);  // a message file named -help
  EXPECT_EQ(loads, 1);
}

TEST_F(GateTest, UsageTextEndsWithTheProgramDirectory) {
  const std::string usage =
      "Wendax, a front-end for PGP that works on one mail message at a time.\n"
      "\n"
      "Usage:  wendax MESSAGEFILE [FORCEMENU]   work on a message\n"
      "        wendax KM                        key management only\n"
      "        wendax -h                        this text\n"
      "        wendax --version                 the version\n"
      "\n"
      "Without FORCEMENU, hold Shift, Ctrl or Alt (or press a key with one of them)\n"
      "when asked, to start; DELAY in WENDAX.CFG gives you time for it.\n";
  testutil::TempDir dir;
  testutil::ScopedEnv env;
  env.Set("WENDAX_HOME", dir.Path());
  Run({"-h"});
  EXPECT_EQ(io.out, usage + "Program directory: " + dir.Path() + "/\n\n");
  io.out.clear();
  env.Set("WENDAX_HOME", dir.File("new"));
  Run({"-h"});
  EXPECT_EQ(io.out, usage + "Program directory: " + dir.File("new") + "/ (not made yet)\n\n");
  // Asking for help only names the program directory and must not create it.
  EXPECT_FALSE(testutil::Exists(dir.File("new")));
}

TEST_F(GateTest, BypassWords) {
  for (std::vector<std::string> args : {std::vector<std::string>{"KM"},
                                        {"km"},
                                        {"KeyManagement"},
                                        {"msg.txt", "FORCEMENU"},
                                        {"msg.txt", "forcemenu"},
                                        {"msg.txt", "anything"}}) {
    io.out.clear();
    EXPECT_EQ(Run(args), GateOutcome::Start) << args[0];
    EXPECT_EQ(io.out, "");
  }
  // An empty second argument counts as none, whatever follows it. The gate then prompts, and with
  // no delay and no modifier held it quits.
  EXPECT_EQ(Run({"msg.txt", "", "FORCEMENU"}), GateOutcome::Quit);  // an empty second does not
}

TEST_F(GateTest, PromptAndDelayZero) {
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Quit);
  EXPECT_EQ(
      io.out,
      "Press Shift, Ctrl or Alt to start Wendax, any other key to quit.\nWendax: Quitting...\n");
  EXPECT_EQ(io.colors[0], (std::pair<std::string, int>{"Shift", 11}));
  EXPECT_EQ(io.colors[6], (std::pair<std::string, int>{"Wendax", 9}));
  io.out.clear();
  // Time 0 has already come, so the modifier counts as held when the gate looks, and even without
  // a countdown it starts.
  io.modifier_at = 0;
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Start);
  EXPECT_NE(io.out.find("Wendax: Starting...\n"), std::string::npos);
}

TEST_F(GateTest, CountdownRunsOutAfterAboutFiveAndAHalfSeconds) {
  settings.Delay = 5;
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Quit);
  EXPECT_GE(clock.NowMs(), 5400u);
  EXPECT_LE(clock.NowMs(), 5600u);
  std::string distinct;
  // Drops the brackets and runs of the same digit, leaving the order of the numbers alone. The
  // full string is compared separately, to show that none is written twice.
  for (char c : Counts())
    if (c >= '0' && c <= '9' && (distinct.empty() || distinct.back() != c)) distinct += c;
  EXPECT_EQ(distinct, "543210");
  // Each number is written once, and the wait wakes only for the next number.
  EXPECT_EQ(Counts(), "(5)(4)(3)(2)(1)(0)");
  // Six numbers need about six waits. A loop that polled the keyboard at short intervals would go
  // far beyond this limit.
  EXPECT_LE(io.idles, 8);
  EXPECT_TRUE(io.cursor_visible);
  EXPECT_EQ(io.out.substr(io.out.size() - 12), "Quitting...\n");
}

TEST_F(GateTest, OrdinaryKeyQuitsAtOnceModifierStarts) {
  settings.Delay = 5;
  io.key_at = 1000;
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Quit);
  EXPECT_LT(clock.NowMs(), 1100u);
  io.key_at = -1;
  // The clock still stands where the first run left it, so the press is set relative to the
  // present time.
  io.modifier_at = static_cast<int64_t>(clock.NowMs()) + 2000;
  io.out.clear();
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Start);
  EXPECT_NE(io.out.find("<9>Starting...\n"), std::string::npos);
  EXPECT_EQ(io.out.find("Quitting"), std::string::npos);
}

// When both arrive at the same moment, the modifier is handled first and writes its line, but the
// waiting key still has the last word.
TEST_F(GateTest, ModifierAndKeyTogetherStartThenQuit) {
  settings.Delay = 5;
  io.key_at = io.modifier_at = 500;
  EXPECT_EQ(Run({"msg.txt"}), GateOutcome::Quit);
  EXPECT_NE(io.out.find("Starting...\nQuitting...\n"), std::string::npos);
}

// The time of day falls back to 0 at midnight. Started at 86398000 ms, the timer reads 2000 ms
// four seconds later and must still count 4 elapsed and 1 remaining. After six seconds it has
// expired, and the remainder stays at 0 and does not wrap below it.
TEST(CountdownTimer, WrapsAtMidnight) {
  TestClock clock;
  clock.SetTimeOfDayMs(86400ull * 1000 - 2000);  // two seconds before midnight
  CountdownTimer t;
  StartTimer(clock, t, 5);
  clock.Advance(4000);
  EXPECT_EQ(ElapsedSeconds(clock, t), 4u);
  EXPECT_EQ(RemainingSeconds(clock, t), 1u);
  EXPECT_FALSE(TimerExpired(clock, t));
  clock.Advance(2000);
  EXPECT_TRUE(TimerExpired(clock, t));
  EXPECT_EQ(RemainingSeconds(clock, t), 0u);
}

// The wait must end on the next whole second as the timer counts it, wherever between two ticks
// the timer was started; a wait ending too early would wake the gate for a number it has already
// written.
TEST(CountdownTimer, MsUntilNextSecondLandsOnTheNextSecondWhateverTheTickPhase) {
  for (uint64_t phase : {0, 13, 27, 54}) {
    TestClock clock;
    clock.SetTimeOfDayMs(3600ull * 1000 + phase);
    CountdownTimer t;
    StartTimer(clock, t, 9);
    for (uint32_t second = 0; second < 6; ++second) {
      ASSERT_EQ(ElapsedSeconds(clock, t), second) << phase;
      const uint32_t ms = MsUntilNextSecond(clock, t);
      // The lower limit also keeps ms - 60 below from wrapping, as ms is unsigned.
      EXPECT_GT(ms, 400u);
      // A copy of the clock is moved, so the probe does not disturb the real sequence.
      TestClock early = clock;
      early.Advance(ms - 60);  // more than a tick too early: still the same second
      EXPECT_EQ(ElapsedSeconds(early, t), second) << phase;
      clock.Advance(ms);
    }
  }
}

}  // namespace
}  // namespace wx
