/*
 * Feeds scripted key and mouse events to the terminal double and checks what the keyboard and
 * mouse readers make of them. Both readers take from one script, so a click standing before a key
 * hides that key until the click has been read. Events may be due at a later time, and waits move
 * the test clock, so the tests can check how long a wait lasted.
 */
#include "ui/keyboard.h"

#include "common/ui_fixture.h"

namespace wx {
namespace {

using KeyboardTest = test::UiFixture;

// A plain character has its code in the high byte: 't' is 0x74, so 0x7400, or 0x5400 when upper is
// set. F1 and Alt+A leave the high byte zero, and Ctrl+Left keeps its ordinary code.
TEST_F(KeyboardTest, GetKeyTable) {
  struct Case {
    InputEvent key;
    bool upper;
    uint16_t expected;
  } cases[] = {
      {InputEvent::Key(key::Char('t')), true, 0x5400},
      {InputEvent::Key(key::Char('t')), false, 0x7400},
      {InputEvent::Key(key::Char('T'), true), true, 0x5400},
      {InputEvent::Key(key::Char(0x84)), true, 0x8400},  // code page 437 letters stay
      {InputEvent::Key(key::Up, true), false, 0xF003},
      {InputEvent::Key(key::Left, true), false, 0xF001},
      {InputEvent::Key(key::End, true), false, 0xF008},
      {InputEvent::Key(key::Esc, true), false, 0xF009},
      {InputEvent::Key(key::Enter, true), false, 0xF00A},
      {InputEvent::Key(key::Backspace, true), false, 0xF00B},
      {InputEvent::Key(key::Up, false, true), false, 0xF00C},
      {InputEvent::Key(key::Down, false, true), false, 0xF00D},
      {InputEvent::Key(key::Left, false, true), false, key::Left},
      {InputEvent::Key(key::F1), true, 0x003B},
      {InputEvent::Key(key::Alt('a'), false, false, true), true, 0x001E},
  };
  for (const auto& c : cases) {
    term.Push(c.key);
    EXPECT_EQ(kbd.GetKey(c.upper), c.expected) << std::hex << c.key.Code;
  }
}

TEST_F(KeyboardTest, ModifiersAreThoseOfTheLastKeyOrHeldOnTheConsole) {
  term.Key(key::Char('a'), false, true);
  kbd.ReadKeyCode();
  EXPECT_TRUE(kbd.CtrlDown());
  EXPECT_FALSE(kbd.ShiftDown());
  // The last key had Ctrl but no Shift, so Shift can only come from this held state.
  term.SetHeldModifiers(HeldModifiers{true, false, false});
  EXPECT_TRUE(kbd.ShiftDown());
  EXPECT_FALSE(kbd.AltDown());
}

TEST_F(KeyboardTest, FlushDropsTypeAheadAndReadCharSplitsExtendedKeys) {
  term.Type("abc");
  EXPECT_TRUE(kbd.KeyWaiting());
  kbd.FlushKeyboard();
  EXPECT_FALSE(kbd.KeyWaiting());
  term.Keys({key::F1, key::Char('x')});
  // F1 is 0x003B: the zero high byte comes out first and the next read gives 0x3B, while 'x' needs
  // one read.
  EXPECT_EQ(kbd.ReadChar(), 0);
  EXPECT_EQ(kbd.ReadChar(), 0x3B);
  EXPECT_EQ(kbd.ReadChar(), 'x');
}

TEST_F(KeyboardTest, WaitingNeverSpinsAndAnEmptyScriptFailsTheTest) {
  term.SetIdleLimitMs(1000);
  EXPECT_THROW(kbd.ReadKeyCode(), ScriptExhausted);
  EXPECT_GE(clock.NowMs(), 500u);  // the passes waited a few milliseconds of test time each
}

TEST_F(KeyboardTest, KeyWaitingSeesAKeyThatArrivesLater) {
  term.Push(InputEvent::Key(key::Enter), 50);
  // Counts only the looks that find no key.
  int polls = 0;
  while (!kbd.KeyWaiting()) ++polls;
  EXPECT_GE(clock.NowMs(), 50u);
  EXPECT_LE(polls, 2);  // the second look in vain sleeps until the key comes
  EXPECT_EQ(kbd.ReadKeyCode(), key::Enter);
}

using MouseTest = test::UiFixture;

TEST_F(MouseTest, AClickBetweenTwoPollsIsStillSeenInOrder) {
  term.Click(1, 40, 9);
  term.Key(key::Enter);
  // A menu's poll: keys first, then the mouse.
  EXPECT_FALSE(kbd.KeyWaiting());
  MouseReading m = mouse.MouseStatus();
  EXPECT_TRUE(m.Left);
  // The press was reported although the release was already scripted; this wait consumes the
  // release, and only then does Enter become visible.
  EXPECT_TRUE(mouse.WaitButtonRelease(1));
  m = mouse.MouseStatus();
  EXPECT_FALSE(m.Left);
  EXPECT_EQ(m.Col, 40);
  EXPECT_EQ(m.Row, 9);
  EXPECT_TRUE(kbd.KeyWaiting());
  EXPECT_EQ(kbd.ReadKeyCode(), key::Enter);
}

TEST_F(MouseTest, ReleasePositionIsRecorded) {
  term.MousePress(2, 1, 1);
  term.MouseDrag(2, 5, 5, 10);
  term.MouseRelease(2, 7, 3, 20);
  while (!mouse.MouseStatus().Right) {
  }
  // Press, drag and release have different positions, so (7, 3) below can only come from the
  // release, due at 20 ms.
  EXPECT_TRUE(mouse.WaitButtonRelease(2));
  EXPECT_GE(clock.NowMs(), 20u);
  const MouseReading m = mouse.MouseStatus();
  EXPECT_EQ(m.Col, 7);
  EXPECT_EQ(m.Row, 3);
  EXPECT_FALSE(mouse.WaitButtonRelease(2));
  EXPECT_FALSE(mouse.MouseClicked());
}

TEST_F(MouseTest, NoMouseReportsNothing) {
  term.SetMousePresent(false);
  EXPECT_FALSE(mouse.MouseReset());
  term.Click(1, 3, 3);
  EXPECT_FALSE(mouse.MouseStatus().Left);
  EXPECT_FALSE(mouse.MouseClicked());
}

TEST_F(MouseTest, AClickDuringAPlainKeyWaitIsForgotten) {
  term.Click(1, 3, 3);
  term.Key(key::Char('a'));
  // The key wait reads past the click to reach 'a', and the click is lost.
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('a'));
  EXPECT_FALSE(mouse.MouseStatus().Left);
}

}  // namespace
}  // namespace wx
