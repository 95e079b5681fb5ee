// Waiting for the user sleeps: the number of waits on the terminal, not the time, tells
// whether a routine polls while nothing happens.
#include <functional>
#include <string>
#include <vector>

#include "common/ui_services_fixture.h"
#include "ui/pick_menu.h"
#include "ui/wait_key.h"

namespace wx {
namespace {

using IdleWaitTest = test::UiServicesFixture;

constexpr uint64_t TenSeconds = 10000;

TEST_F(IdleWaitTest, KeyWaitsSleepUntilTheKeyComes) {
  struct Case {
    const char* what;
    std::function<void(Ui&)> wait;
  } cases[] = {
      {"ReadKeyCode", [](Ui& u) { u.Kbd.ReadKeyCode(); }},
      {"GetKey", [](Ui& u) { u.Kbd.GetKey(true); }},
      {"key or right button", [](Ui& u) { WaitKeyOrRightButton(u); }},
      {"menu",
       [](Ui& u) {
         const std::vector<std::string> items = {"One   ", "Two   "};
         PickMenu(u, items, 1, 0x1F, 0x70, 0x1E, MouseArea{10, 5, 16, 6}, {});
       }},
  };
  for (const Case& c : cases) {
    const uint64_t start = clock.NowMs();
    const int waitsBefore = term.Waits();
    term.Push(InputEvent::Key(key::Esc), start + TenSeconds);
    c.wait(ui);
    EXPECT_EQ(clock.NowMs(), start + TenSeconds) << c.what;
    EXPECT_LE(term.Waits() - waitsBefore, 4) << c.what;
    EXPECT_EQ(term.Pending(), 0u) << c.what;
  }
}

TEST_F(IdleWaitTest, AHeldButtonKeepsAPaceForWhoeverRepeats) {
  term.MousePress(1, 40, 9);
  term.MouseRelease(1, 40, 9, 200);
  ASSERT_TRUE(mouse.MouseStatus().Left);
  const int waitsBefore = term.Waits();
  EXPECT_TRUE(mouse.WaitButtonRelease(1));
  EXPECT_EQ(clock.NowMs(), 200u);
  EXPECT_GE(term.Waits() - waitsBefore, 200 / InputPump::PollMs - 1);
  // Released, the next idle passes sleep again.
  term.Push(InputEvent::Key(key::Enter), 200 + TenSeconds);
  const int waitsReleased = term.Waits();
  EXPECT_EQ(kbd.ReadKeyCode(), key::Enter);
  EXPECT_LE(term.Waits() - waitsReleased, 2);
}

TEST_F(IdleWaitTest, WakeAtEndsTheSleepOfARoutineThatWatchesTheClock) {
  term.Push(InputEvent::Key(key::Enter), TenSeconds);
  int passes = 0;
  pump.WakeAt(1500);
  while (!kbd.KeyWaiting() && clock.NowMs() < 1500) ++passes;
  EXPECT_EQ(clock.NowMs(), 1500u);
  EXPECT_LE(passes, 2);
  // The deadline is spent: the next wait sleeps until the key.
  EXPECT_EQ(kbd.ReadKeyCode(), key::Enter);
  EXPECT_EQ(clock.NowMs(), TenSeconds);
}

TEST_F(IdleWaitTest, AWaitOnAnEmptyScriptEndsTheTestInsteadOfHanging) {
  EXPECT_THROW(kbd.ReadKeyCode(), ScriptExhausted);
}

}  // namespace
}  // namespace wx
