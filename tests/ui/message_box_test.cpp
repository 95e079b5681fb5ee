/*
 * Checks what a message box draws, what closes it and what it leaves behind. Keys and mouse events
 * are pushed with their times before the call, so the clock afterwards tells which of them ended
 * the wait. By then con.Screen() is restored, while the terminal still holds the last frame it was
 * given; the box is therefore examined there. The tests at the end check WaitAnyKey and
 * WaitKeyOrRightButton in the same way.
 */
#include "ui/message_box.h"

#include "common/ui_services_fixture.h"
#include "doubles/failing_allocation.h"
#include "platform/cp437.h"
#include "ui/wait_key.h"

namespace wx {
namespace {

class MessageBoxTest : public test::UiServicesFixture {
 protected:
  // What the terminal was last shown: the box while it waited.
  std::string Shown(int y, int x1, int x2) const {
    std::string s;
    // Cells hold Unicode; turned back into code page 437, a border piece compares as one byte such
    // as 0xC4.
    for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, y).Ch)));
    return s;
  }
  const Cell& ShownCell(int x, int y) const { return term.Presented().At(x, y); }
};

TEST_F(MessageBoxTest, WaitingBoxLayoutOn80x25) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  con.SetTextAttr(0x1F);
  // With a border and a blank on either side, 49 letters make a box 53 wide: columns 14 to 66, the
  // text from 16 to 64.
  const std::string text(49, 'm');
  term.Push(InputEvent::Key(key::Char('x')), 100);
  MessageBox(ui, text, 0);

  EXPECT_EQ(ShownCell(14, 11), (Cell{Cp437ToUnicode(0xDA), 0x4C}));
  EXPECT_EQ(ShownCell(66, 11), (Cell{Cp437ToUnicode(0xBF), 0x4C}));
  EXPECT_EQ(ShownCell(14, 13), (Cell{Cp437ToUnicode(0xC0), 0x4C}));
  EXPECT_EQ(ShownCell(66, 13), (Cell{Cp437ToUnicode(0xD9), 0x4C}));
  EXPECT_EQ(ShownCell(15, 12), (Cell{' ', 0x4C}));
  EXPECT_EQ(Shown(12, 16, 64), text);
  EXPECT_EQ(ShownCell(16, 12).Attr, 0x4E);
  EXPECT_EQ(ShownCell(65, 12), (Cell{' ', 0x4C}));
  // The prompt starts in column 49 div 2 - 3 = 21 of the box, which is screen column 14 + 20 = 34;
  // the border goes on at both sides.
  EXPECT_EQ(Shown(13, 33, 45), std::string("\xC4") + "Press a key" + "\xC4");
  EXPECT_EQ(ShownCell(34, 13).Attr, 0x4E);
  // The mask leaves the low three colour bits on black: 0x1E would become 0x06.
  EXPECT_EQ(ShownCell(67, 12).Attr, before.At(67, 12).Attr & 0x07);  // shadow
  EXPECT_EQ(ShownCell(16, 14).Attr, before.At(16, 14).Attr & 0x07);
  EXPECT_EQ(ShownCell(13, 12), before.At(13, 12));

  // Closed on the key, which is gone; screen and attribute as before.
  EXPECT_GE(clock.NowMs(), 100u);
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  EXPECT_EQ(con.TextAttr(), 0x1F);
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_FALSE(kbd.KeyWaiting());
}

TEST_F(MessageBoxTest, ShortTextPutsThePromptAtColumnOneOfTheBottomRow) {
  term.Push(InputEvent::Key(key::Enter), 10);
  MessageBox(ui, "Done", 0);  // box 36..44; L div 2 - 3 < 1
  EXPECT_EQ(Shown(12, 38, 41), "Done");
  // Eleven letters from column 36 end at 46, two past the right edge at 44.
  EXPECT_EQ(Shown(13, 36, 46), "Press a key");  // over the border and the shadow
}

TEST_F(MessageBoxTest, KeysTypedBeforeTheBoxDoNotCloseIt) {
  // These wait in the buffer when the box opens and must be dropped there; the key at 300 closes
  // it.
  term.Type("ab");
  term.Push(InputEvent::Key(key::Char('c')), 300);
  term.Push(InputEvent::Key(key::Char('d')), 400);
  MessageBox(ui, "Bad signature", 0);
  EXPECT_GE(clock.NowMs(), 300u);
  EXPECT_LT(clock.NowMs(), 400u);
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('d'));  // only the closing key was discarded
}

TEST_F(MessageBoxTest, RightButtonClosesAfterTheClickCompletes) {
  term.MousePress(2, 3, 3, 50);
  // The box has to outlast the press at 50 and close on this release, before the key at 200.
  term.MouseRelease(2, 3, 3, 120);
  term.Push(InputEvent::Key(key::Char('k')), 200);
  MessageBox(ui, "Done", 0);
  EXPECT_GE(clock.NowMs(), 120u);
  EXPECT_LT(clock.NowMs(), 200u);
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('k'));
}

TEST_F(MessageBoxTest, LeftButtonDoesNotCloseAWaitingBox) {
  term.Click(1, 40, 12);
  term.Push(InputEvent::Key(key::Esc), 100);
  MessageBox(ui, "Done", 0);
  // An earlier time would mean that the click had closed the box.
  EXPECT_GE(clock.NowMs(), 100u);
}

TEST_F(MessageBoxTest, TimedBoxShowsNoPromptIgnoresKeysAndLeavesThemInTheBuffer) {
  term.Type("a");
  term.Push(InputEvent::Key(key::Char('b')), 200);
  // Forgets earlier delays, so that the one counted below is the box's own.
  clock.ClearDelays();
  MessageBox(ui, "Signed", 500);
  ASSERT_EQ(clock.Delays().size(), 1u);
  EXPECT_EQ(clock.Delays()[0], 500);
  EXPECT_EQ(Shown(12, 37, 42), "Signed");
  EXPECT_EQ(Shown(13, 35, 45).find("Press"), std::string::npos);
  EXPECT_EQ(con.Screen().Cells, ScreenBuffer{}.Cells);
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('a'));
  // This key came at 200, in the middle of the 500 ms, and still follows the first in order.
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('b'));
}

TEST_F(MessageBoxTest, WithoutMemoryNothingShowsAndNothingWaits) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  ASSERT_TRUE(windows.OpenWindow(5, 5, 30, 10, 0x1E, 0x17, ""));
  const ScreenBuffer under = con.Screen();
  term.SetIdleLimitMs(50);  // waiting for a key would throw
  // Each allocation in turn finds no memory, until the box has all it needs and waits:
  // either nothing shows and nothing waits, or the failure goes on up as it is.
  int quiet = 0;
  // No bound is needed: once n is beyond the allocations the box makes, it opens, waits and
  // reaches the break.
  for (int n = 1;; ++n) {
    bool threw = false, happened = false;
    {
      // The failure is confined to this block, so the checks below can allocate; Happened() is
      // read before the object goes.
      test::FailingAllocation noMemory(n);
      try {
        MessageBox(ui, "Not shown", 0);
      } catch (const std::bad_alloc&) {
        threw = true;
      } catch (const ScriptExhausted&) {
      }
      happened = noMemory.Happened();
    }
    // ScriptExhausted cuts the wait short before the box is closed, so its window is still open
    // beside the caller's.
    if (windows.Count() > 1) break;  // the box was up and waited: none of its needs failed
    EXPECT_TRUE(happened) << n;
    if (!threw) ++quiet;
    EXPECT_EQ(con.Screen().Cells, under.Cells) << n;
    EXPECT_EQ(windows.Count(), 1) << n;  // the caller's window stays open
  }
  // At least one failure has to end in a plain return and not in bad_alloc.
  EXPECT_GT(quiet, 0);
  while (windows.Count() > 1) windows.CloseWindow();
  // Closing the caller's window must still bring back the pattern, so the failures did not harm
  // what it had saved.
  windows.CloseWindow();
  EXPECT_EQ(con.Screen().Cells, before.Cells);
}

TEST_F(MessageBoxTest, TextTooLongForTheScreenIsCut) {
  term.Push(InputEvent::Key(key::Enter), 10);
  MessageBox(ui, std::string(90, 'w'), 0);
  EXPECT_EQ(Cp437Shown(ShownCell(1, 11).Ch), 0xDA);
  EXPECT_EQ(Cp437Shown(ShownCell(79, 11).Ch), 0xBF);
  // Of 90 letters 75 remain: the box spans columns 1 to 79, and border and blank take two at each
  // end.
  EXPECT_EQ(Shown(12, 3, 77), std::string(75, 'w'));
}

using WaitKeyTest = test::UiServicesFixture;

TEST_F(WaitKeyTest, WaitAnyKeyWritesTheLineAndDiscardsTheKey) {
  con.SetTextAttr(0x17);
  con.WriteText("\xFE Located PGP in /pgp");
  term.Push(InputEvent::Key(key::Char('y')), 40);
  term.Push(InputEvent::Key(key::Char('z')), 40);
  WaitAnyKey(ui);
  EXPECT_EQ(RowTrimmed(1), "\xFE Located PGP in /pgp");
  EXPECT_EQ(RowTrimmed(2), "\xFE Press any key");
  // From 0x17 the background 1 is kept and the foreground becomes B.
  EXPECT_EQ(Attr(1, 2), 0x1B);  // light cyan on the background found
  EXPECT_EQ(con.TextAttr(), 0x17);
  EXPECT_EQ(con.WhereY(), 3);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_FALSE(kbd.KeyWaiting());  // both keys typed by then are gone
}

TEST_F(WaitKeyTest, RightButtonEndsTheWaitWhenReleased) {
  term.MousePress(2, 10, 10, 30);
  // The release is one column away from the press and still completes the click.
  term.MouseRelease(2, 11, 10, 90);
  term.Push(InputEvent::Key(key::Char('k')), 150);
  WaitAnyKey(ui);
  EXPECT_GE(clock.NowMs(), 90u);
  EXPECT_LT(clock.NowMs(), 150u);
  EXPECT_EQ(kbd.ReadKeyCode(), key::Char('k'));
}

// Unlike MessageBox, this wait accepts a key that was typed before it began.
TEST_F(WaitKeyTest, HelpBoxPatternTakesAKeyTypedAheadAndDiscardsIt) {
  term.Type("q");
  WaitKeyOrRightButton(ui);
  EXPECT_FALSE(kbd.KeyWaiting());
  EXPECT_EQ(con.Screen().Cells, ScreenBuffer{}.Cells);  // it writes nothing
}

}  // namespace
}  // namespace wx
