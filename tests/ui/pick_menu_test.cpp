/*
 * Plays scripted keys and mouse events into PickMenu and AskKey and checks the code they return
 * and the cells they leave; WriteHot and KeyInList are called directly. Events are queued on term
 * first, then Run() shows the menu in the fixture's window until one of them ends it. A result is
 * either an item number counted from 1 or a key in the high byte, such as 0x1B00 for Esc. What was
 * on display during the call is read from term.Presented(), what remains afterwards from con.
 */
#include "ui/pick_menu.h"

#include <algorithm>
#include <vector>

#include "common/ui_services_fixture.h"
#include "doubles/failing_allocation.h"
#include "platform/cp437.h"
#include "support/strings.h"
#include "ui/ask_key.h"
#include "ui/hot_text.h"

namespace wx {
namespace {

constexpr uint8_t Normal = 0x13, Bar = 0x70, Highlight = 0x1B;

// The main menu's shape: a window from (40, 5) to (70, 24), 18 items padded to a common
// width, the upper-case hot letters in the key list.
class PickMenuTest : public test::UiServicesFixture {
 protected:
  PickMenuTest() {
    const char* texts[] = {"Edi~t~ message", "~S~ign message", "~C~learSign message",
                           "Key ~m~anagement !(off)! end"};
    for (int i = 0; i < 18; ++i) {
      std::string item = i < 4 ? texts[i] : "Item ~" + std::string(1, char('D' + i)) + "~";
      // Switch characters take up no screen column, so each one adds one to the padded length.
      // "Edi~t~ message" has 14 bytes, 2 of them switches; it is padded to 28 bytes and shows 26
      // columns.
      const size_t switches = static_cast<size_t>(std::count(item.begin(), item.end(), '~') +
                                                  std::count(item.begin(), item.end(), '!'));
      PadRight(item, ' ', 26 + switches);
      items.push_back(item);
    }
    // The 0 ends the list, so Z behind it must not be found; the case that types 'z' depends on
    // this order.
    keys = {key::Char('T'), key::Char('S'), key::Char('C'), key::Char('M'), 0, key::Char('Z')};
    // The frame leaves rows 6 to 23 inside, exactly one for each of the 18 items.
    windows.OpenWindow(40, 5, 70, 24, colors.TitleColor, colors.BorderColor, "");
  }
  // Mouse positions count from 0 while screen cells count from 1. The area's rows 5 to 22 are
  // therefore screen rows 6 to 23, and a click on row 9 hits screen row 10, which is item 5.
  uint16_t Run() {
    return PickMenu(ui, items, 1, Normal, Bar, Highlight, MouseArea{40, 5, 69, 22}, keys);
  }
  // Screen row of item i and the column of its first character.
  static int ItemRow(int i) { return 5 + i; }
  // Column 40 holds the frame and 41 stays blank, so the 26 text columns run from 42 to 67.
  static constexpr int ItemCol = 42;

  std::vector<std::string> items;
  std::vector<uint16_t> keys;
};

// Every run starts with the bar on item 1, so the cases do not depend on each other. The bar wraps
// at both ends: Up from 1 gives 18, Down from 18 gives 1.
TEST_F(PickMenuTest, KeysMoveTheBarAndChoose) {
  const InputEvent shiftDown = InputEvent::Key(key::Down, true);
  struct Case {
    std::vector<InputEvent> keys;
    uint16_t result;
  } cases[] = {
      {{InputEvent::Key(key::Enter)}, 1},
      {{InputEvent::Key(key::End), InputEvent::Key(key::Enter)}, 18},
      {{InputEvent::Key(key::End), InputEvent::Key(key::Down), InputEvent::Key(key::Enter)}, 1},
      {{InputEvent::Key(key::Up), InputEvent::Key(key::Enter)}, 18},
      {{InputEvent::Key(key::End), InputEvent::Key(key::Home), InputEvent::Key(key::Enter)}, 1},
      {{InputEvent::Key(key::Down), InputEvent::Key(key::Down), InputEvent::Key(key::Enter)}, 3},
      {{InputEvent::Key(key::Left), InputEvent::Key(key::Enter)}, 2},    // Left: next item
      {{InputEvent::Key(key::Right), InputEvent::Key(key::Enter)}, 18},  // Right: previous
      {{shiftDown, InputEvent::Key(key::Enter)}, 1},  // shifted cursor keys do not move
      {{InputEvent::Key(key::Char('t'))}, 0x5400},    // upper-cased before the lookup
      {{InputEvent::Key(key::Char('M'))}, 0x4D00},
      {{InputEvent::Key(key::Esc)}, 0x1B00},
      // Keys outside the list, and after its first 0 entry, are ignored.
      {{InputEvent::Key(key::Char('q')), InputEvent::Key(key::Char('z')),
        InputEvent::Key(key::PgDn), InputEvent::Key(key::F1), InputEvent::Key(key::Enter)},
       1},
  };
  for (const auto& c : cases) {
    for (const auto& e : c.keys) term.Push(e);
    EXPECT_EQ(Run(), c.result) << c.keys.size() << " keys, first " << std::hex << c.keys[0].Code;
    // An event left in the queue would mean the menu returned too early, and it would leak into
    // the next case.
    EXPECT_EQ(term.Pending(), 0u);
  }
}

TEST_F(PickMenuTest, HotLettersInAndOutOfTheBarAndDimmedText) {
  uint64_t at = 0;
  // The keys arrive at 20, 40, 60 and 80 ms, so each Down is handled before the next one comes.
  for (uint16_t k : {key::Down, key::Down, key::Down, key::Esc})
    term.Push(InputEvent::Key(k), at += 20);
  // Before Esc the bar stood on item 4; look at the screen the menu showed then.
  Run();
  const ScreenBuffer& shown = term.Presented();
  auto rowText = [&](int y, int n) {
    std::string s;
    for (int x = ItemCol; x < ItemCol + n; ++x) s.push_back(char(Cp437Shown(shown.At(x, y).Ch)));
    return s;
  };
  EXPECT_EQ(rowText(ItemRow(1), 14), "Edit message  ");
  // The "t" of "Edit" is the fourth visible character, hence offset 3; the switches around it
  // leave no gap.
  for (int x = ItemCol; x < ItemCol + 12; ++x)
    EXPECT_EQ(shown.At(x, ItemRow(1)).Attr, x == ItemCol + 3 ? Highlight : Normal) << x;
  // The menu paints from the text column on, so the blank beside it keeps the colour the window
  // was cleared with.
  EXPECT_EQ(shown.At(ItemCol - 1, ItemRow(1)), (Cell{' ', colors.BorderColor}));

  // The bar on item 4: its hot letter in TMNICECOLOR's foreground on the bar's background;
  // "!" dims to dark grey on the bar's background and back.
  EXPECT_EQ(rowText(ItemRow(4), 26), "Key management (off) end  ");
  const uint8_t barHot = (Bar & 0xF0) | (colors.TmNiceColor & 0x0F);
  // "Key " takes offsets 0 to 3, which puts the hot "m" at 4.
  EXPECT_EQ(shown.At(ItemCol + 4, ItemRow(4)).Attr, barHot);
  EXPECT_EQ(shown.At(ItemCol, ItemRow(4)).Attr, Bar);
  // "Key management " is 15 columns wide, so "(off)" covers offsets 15 to 19, and Bar 0x70 dims to
  // 0x78.
  for (int x = ItemCol + 15; x < ItemCol + 20; ++x)
    EXPECT_EQ(shown.At(x, ItemRow(4)).Attr, (Bar & 0x70) | 0x08) << x;
  EXPECT_EQ(shown.At(ItemCol + 21, ItemRow(4)).Attr, Bar);
  EXPECT_EQ(shown.At(ItemCol + 25, ItemRow(4)).Attr, Bar);  // padding: a full-width bar

  // Item 3 was left again: normal colours.
  EXPECT_EQ(shown.At(ItemCol, ItemRow(3)).Attr, Highlight);
  EXPECT_EQ(shown.At(ItemCol + 1, ItemRow(3)).Attr, Normal);
  EXPECT_FALSE(shown.Cursor.Visible);  // the text cursor is hidden meanwhile
}

// The window's region begins at (40, 5), so position (3, 10) in it is screen column 42, row 14.
TEST_F(PickMenuTest, DimmedTextOutsideTheBar) {
  con.GotoXY(3, 10);
  WriteHot(con, "a!bc!d~e~f", Normal, Highlight);
  EXPECT_EQ(Row(14, 42, 47), "abcdef");
  // Between the "!" marks the background of 0x13 stays and the foreground becomes 8: 0x10 | 0x08 =
  // 0x18.
  const uint8_t want[] = {Normal, 0x18, 0x18, Normal, Highlight, Normal};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Attr(42 + i, 14), want[i]) << i;
  EXPECT_EQ(con.TextAttr(), Normal);  // left as the last switch set it
  // An unclosed switch stays in force after the call, so a caller that needs its old attribute
  // must restore it itself.
  WriteHot(con, "x~y", Normal, Highlight);
  EXPECT_EQ(con.TextAttr(), Highlight);
}

// The release decides, not the press: the item under the release is chosen, and a release outside
// the area chooses nothing. The trailing Enter then returns 1, which shows that the bar did not
// move either. A right click acts as Esc, even outside the area.
TEST_F(PickMenuTest, MouseClicks) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    uint16_t result;
  } cases[] = {
      {"left click on the fifth item row",
       {InputEvent::Mouse(InputEvent::Type::MousePress, 1, 45, 9),
        InputEvent::Mouse(InputEvent::Type::MouseRelease, 1, 45, 9)},
       5},
      {"right click anywhere",
       {InputEvent::Mouse(InputEvent::Type::MousePress, 2, 2, 1),
        InputEvent::Mouse(InputEvent::Type::MouseRelease, 2, 2, 1)},
       0x1B00},
      {"left button released outside the area",
       {InputEvent::Mouse(InputEvent::Type::MousePress, 1, 45, 9),
        InputEvent::Mouse(InputEvent::Type::MouseDrag, 1, 20, 9),
        InputEvent::Mouse(InputEvent::Type::MouseRelease, 1, 20, 9), InputEvent::Key(key::Enter)},
       1},
      {"left click outside the area",
       {InputEvent::Mouse(InputEvent::Type::MousePress, 1, 70, 9),
        InputEvent::Mouse(InputEvent::Type::MouseRelease, 1, 70, 9), InputEvent::Key(key::Enter)},
       1},
      {"pressed on one item, released on another",
       {InputEvent::Mouse(InputEvent::Type::MousePress, 1, 45, 9),
        InputEvent::Mouse(InputEvent::Type::MouseDrag, 1, 45, 22),
        InputEvent::Mouse(InputEvent::Type::MouseRelease, 1, 45, 22)},
       18},
  };
  for (const auto& c : cases) {
    // The clock runs on from case to case, so event times start from the current time and not from
    // 0.
    uint64_t at = clock.NowMs();
    for (const auto& e : c.events) term.Push(e, at += 20);
    EXPECT_EQ(Run(), c.result) << c.what;
  }
}

// The last picture of the menu stays on the screen after the return, so it still shows where the
// bar was.
TEST_F(PickMenuTest, AClickChoosesAtOnceWithoutMovingTheBarFirst) {
  term.Click(1, 50, 9);
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(Attr(ItemCol, ItemRow(1)), Bar);
  EXPECT_EQ(Attr(ItemCol, ItemRow(5)), Normal);
}

TEST_F(PickMenuTest, RestoresAttributeCursorAndVisibility) {
  con.SetTextAttr(0x2E);
  con.GotoXY(7, 9);
  term.Keys({key::Down, key::Enter});
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(con.TextAttr(), 0x2E);
  EXPECT_EQ(con.WhereX(), 7);
  EXPECT_EQ(con.WhereY(), 9);
  EXPECT_TRUE(con.CursorVisible());
  // The menu hides the cursor while it runs. Starting with it off shows that the earlier state
  // comes back, rather than the cursor simply being switched on.
  con.CursorOff();
  term.Key(key::Esc);
  Run();
  EXPECT_FALSE(con.CursorVisible());
}

TEST_F(PickMenuTest, F1ShowsHelpForTheCurrentItemAndTheMenuStays) {
  std::vector<std::string> asked;
  ui.OnlineHelp = [&](const std::string& text) { asked.push_back(text); };
  term.Keys({key::Down, key::F1, key::Down, key::Enter});
  EXPECT_EQ(Run(), 3);
  ASSERT_EQ(asked.size(), 1u);
  // Item 2 is index 1. The handler gets the raw text, with its switches and padding, and the
  // result 3 shows that the bar was still on item 2 after the help.
  EXPECT_EQ(asked[0], items[1]);
}

TEST(KeyInListTest, StopsAtTheFirstZeroAndAfterFiftyEntries) {
  const std::vector<uint16_t> keys = {0x5400, 0x1F, 0, 0x4100};
  EXPECT_TRUE(KeyInList(keys, 0x5400));
  EXPECT_TRUE(KeyInList(keys, 0x1F));
  EXPECT_FALSE(KeyInList(keys, 0x4100));
  // The 0 is the end mark and never counts as an entry, even though it is in the vector.
  EXPECT_FALSE(KeyInList(keys, 0));
  EXPECT_FALSE(KeyInList({}, 0x5400));
  // The filler is not 0, so only the limit of 50 can end the search: index 49 is the last entry
  // looked at.
  std::vector<uint16_t> many(60, 0x0100);
  many[49] = 0x4900;
  many[50] = 0x4A00;
  EXPECT_TRUE(KeyInList(many, 0x4900));
  EXPECT_FALSE(KeyInList(many, 0x4A00));
}

using AskKeyTest = test::UiServicesFixture;

TEST_F(AskKeyTest, CentredQuestionBoxReturnsTheKeyUpperCased) {
  FillPattern();
  const ScreenBuffer before = con.Screen();
  con.SetTextAttr(0x21);
  term.Push(InputEvent::Key(key::Char('n')), 50);
  EXPECT_EQ(AskKey(ui, "Message was changed, save (y/~N~)", 0x17, 0x13, 0x1B), 0x4E00);
  // The box is already closed here, but the last presented picture still shows it; the restored
  // cells are checked in con further down.
  const ScreenBuffer& shown = term.Presented();
  EXPECT_EQ(shown.At(24, 11), (Cell{Cp437ToUnicode(0xDA), 0x17}));
  EXPECT_EQ(shown.At(56, 11), (Cell{Cp437ToUnicode(0xBF), 0x17}));
  EXPECT_EQ(shown.At(24, 13), (Cell{Cp437ToUnicode(0xC0), 0x17}));
  EXPECT_EQ(shown.At(56, 13), (Cell{Cp437ToUnicode(0xD9), 0x17}));
  std::string prompt;
  for (int x = 25; x <= 55; ++x) prompt.push_back(char(Cp437Shown(shown.At(x, 12).Ch)));
  EXPECT_EQ(prompt, "Message was changed, save (y/N)");
  EXPECT_EQ(shown.At(25, 12).Attr, 0x13);
  // The prompt starts in column 25 and "N" is its 30th visible character, so it stands in column
  // 54.
  EXPECT_EQ(shown.At(54, 12).Attr, 0x1B);
  // Column 57 lies just right of the frame, in the shadow, which keeps only the low three
  // attribute bits.
  EXPECT_EQ(shown.At(57, 12).Attr, before.At(57, 12).Attr & 0x07);
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  EXPECT_EQ(con.TextAttr(), 0x21);

  term.Key(key::Char('y'), true);
  EXPECT_EQ(AskKey(ui, "Message was changed, save (y/~N~)", 0x17, 0x13, 0x1B), 0x5900);
}

TEST_F(AskKeyTest, WithoutMemoryNothingIsAsked) {
  term.SetIdleLimitMs(50);  // waiting for a key would throw
  // Each allocation in turn finds no memory, until the box has all it needs and waits:
  // either nothing is asked (no window) or the failure goes on up as it is, and the
  // screen is untouched either way.
  int quiet = 0;
  for (int n = 1;; ++n) {
    bool threw = false, happened = false;
    {
      // The failure is confined to this block, because the checks below may allocate memory
      // themselves.
      test::FailingAllocation noMemory(n);
      try {
        EXPECT_EQ(AskKey(ui, "Extract all tagged keys? ~Y~es/~N~o/~C~urrent", 0x17, 0x13, 0x1B), 0);
      } catch (const std::bad_alloc&) {
        threw = true;
      } catch (const ScriptExhausted&) {
      }
      happened = noMemory.Happened();
    }
    if (windows.Count() > 0) break;  // the box was up and waited: none of its needs failed
    EXPECT_TRUE(happened) << n;
    if (!threw) ++quiet;
    EXPECT_EQ(con.Screen().Cells, ScreenBuffer{}.Cells) << n;
  }
  while (windows.Count() > 0) windows.CloseWindow();
  // At least one failure must have led to the quiet return of 0; otherwise that path was never
  // taken.
  EXPECT_GT(quiet, 0);
}

}  // namespace
}  // namespace wx
