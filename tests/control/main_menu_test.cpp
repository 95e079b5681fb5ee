/*
 * These tests drive the main menu through a fake terminal and clock, without running any real menu
 * function. The fixture gives each function in the menu table a short name, and its runner notes
 * that name and returns a result chosen by the test. Some tests look at the drawn window and the
 * table's hot keys, some send single choices through DispatchChoice, and the rest push keys and
 * let RunMainLoop run until it quits. Keys have to be queued before the call that reads them, and
 * the notes persist until a test clears them.
 */
#include "control/main_menu.h"

#include <map>

#include "common/ui_services_fixture.h"
#include "platform/cp437.h"
#include "testutil/scoped_env.h"

namespace wx {
namespace {

class MainMenuTest : public test::UiServicesFixture {
 protected:
  MainMenuTest() {
    // Every row's function is known by a name of the test's; the runner records the name
    // and leaves the result the test asked for.
    const std::map<std::string, const char*> rows = {
        {"Edi~t~ message", "edit"},           {"~S~ign message", "sign"},
        {"~C~learSign message", "clearsign"}, {"C~l~earSign & Collar message", "clearsign+collar"},
        {"~E~ncrypt message", "encrypt"},     {"Sig~n~ & Encrypt message", "sign+encrypt"},
        {"C~h~eck signature", "check"},       {"~D~ecrypt message", "decrypt"},
        {"~G~roup management", "groups"},     {"E~x~tract public keyblock(s)", "extract"},
        {"~I~nsert public key", "insert"},    {"~V~iew public keyring", "pubring"},
        {"View sec~r~et keyring", "secring"}, {"~K~ey management", "keymgmt"},
        {"C~o~llar message", "collar"},       {"~U~ncollar message", "uncollar"},
        {"View ~m~essage", "view"},
    };
    // Rows without a text are found by their first key. The shell needs only 0x0024 here, although
    // 0x1A00 leads to it too.
    const std::map<uint16_t, const char*> keys = {
        {0x5A00, "editcfg"}, {0x002C, "editpgpcfg"}, {0x0024, "shell"}, {0x001F, "selectuid"}};
    for (const MainMenuItem& item : MainMenuTable()) {
      if (item.Run == nullptr) continue;
      // at() throws for a text or key not listed above, so a row with a function that is added or
      // reworded in the table fails every test of this fixture until the maps follow.
      names[item.Run] = item.Text.empty() ? keys.at(item.Keys[0]) : rows.at(std::string(item.Text));
      // A row may have a second function to run after the first; whichever row it belongs to, it
      // is noted as "reload".
      if (item.After) names[item.After] = "reload";
    }
    // Stands in for the real runner: the function pointer serves only as a key into the names and
    // is not called.
    run = [this](MenuFunction f, uint16_t) {
      calls.push_back(names.at(f));
      return next_result;
    };
    // With an editor set, the rows that need one get as far as the runner; the test of the missing
    // editor clears it again.
    settings.Editor = "vi !F";
  }
  Settings settings;
  std::map<MenuFunction, std::string> names;
  MenuRunner run;
  std::vector<std::string> calls;
  // Returned for every function run until a test sets another value.
  OperationResult next_result = OperationResult::Ok();
};

TEST_F(MainMenuTest, WindowFrameTitleAndItems) {
  // The key comes a moment later, so the menu is presented while it waits.
  term.Push(InputEvent::Key(key::Esc), 10);
  EXPECT_EQ(ShowMainMenu(ui), key::Esc);
  EXPECT_EQ(Cp437Shown(term.Presented().At(40, 5).Ch), 0xD5);  // the frame set ╒ ═ ╕ │ │ ╘ ═ ╛
  EXPECT_EQ(Cp437Shown(term.Presented().At(70, 5).Ch), 0xB8);
  EXPECT_EQ(Cp437Shown(term.Presented().At(40, 24).Ch), 0xD4);
  EXPECT_EQ(Cp437Shown(term.Presented().At(70, 24).Ch), 0xBE);
  std::string top;
  for (int x = 40; x <= 70; ++x) top.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 5).Ch)));
  EXPECT_NE(top.find("Wendax Menu"), std::string::npos);
  std::string row;
  // The 26 columns are the width of the longest texts, such as "ClearSign & Collar message";
  // shorter ones are filled with blanks. The tildes that mark the hot letter take no column.
  for (int x = 42; x <= 67; ++x) row.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 6).Ch)));
  EXPECT_EQ(row, "Edit message              ");
  // The fourth letter of "Edit", so column 42 + 3. On the selected row the hot letter keeps the
  // bar's background and takes only its foreground from TmNiceColor.
  EXPECT_EQ(term.Presented().At(45, 6).Attr,
            static_cast<uint8_t>((colors.BarColor & 0xF0) | (colors.TmNiceColor & 0x0F)));  // "t" in the bar
  EXPECT_EQ(term.Presented().At(42, 7).Attr, colors.HighlightColor);  // "S" of Sign
  EXPECT_EQ(term.Presented().At(43, 7).Attr, colors.NormalColor);
  row.clear();
  // Quit is the eighteenth item, and the first is on row 6, so it stands on row 23.
  for (int x = 42; x <= 47; ++x) row.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 23).Ch)));
  EXPECT_EQ(row, "Quit  ");
  EXPECT_EQ(windows.Count(), 0);  // closed again
}

// The hot keys come from the rows' texts: the letters in row order, then Z, Alt+Z,
// Alt+J, Ctrl+Z and Alt+S.
TEST_F(MainMenuTest, HotkeysFromTheTable) {
  // A character key has its code in the high byte, as "T" is 0x5400, and an extended key has its
  // scan code in the low byte, as Alt+Z is 0x002C. The 18 letters come first, then the 5 keys
  // without a visible row.
  EXPECT_EQ(MainMenuHotkeys(),
            (std::vector<uint16_t>{0x5400, 0x5300, 0x4300, 0x4C00, 0x4500, 0x4E00, 0x4800, 0x4400,
                                   0x4700, 0x5800, 0x4900, 0x5600, 0x5200, 0x4B00, 0x4F00, 0x5500,
                                   0x4D00, 0x5100, 0x5A00, 0x002C, 0x0024, 0x1A00, 0x001F}));
  ASSERT_EQ(MainMenuTexts().size(), 18u);
  EXPECT_EQ(MainMenuTexts()[3], "C~l~earSign & Collar message");
  EXPECT_EQ(MainMenuTexts()[17], "~Q~uit                      ");
}

TEST_F(MainMenuTest, ItemsAndHotkeysLeadToTheSameAction) {
  struct Case {
    // Either an item's number, counted from 1, or a hot key's code; both kinds go through the same
    // call.
    uint16_t choice;
    const char* action;
  } cases[] = {
      {1, "edit"},        {0x5400, "edit"},      {2, "sign"},     {0x5300, "sign"},
      {4, "clearsign+collar"}, {7, "check"},      {0x4800, "check"}, {12, "pubring"},
      {0x5200, "secring"}, {15, "collar"},        {0x5500, "uncollar"}, {0x002C, "editpgpcfg"},
      {0x0024, "shell"},  {0x1A00, "shell"},     {0x001F, "selectuid"}, {11, "insert"},
  };
  for (const auto& c : cases) {
    calls.clear();
    DispatchChoice(ui, settings, run, c.choice);
    ASSERT_EQ(calls.size(), 1u) << std::hex << c.choice;
    EXPECT_EQ(calls[0], c.action) << std::hex << c.choice;
  }
}

TEST_F(MainMenuTest, ResultRules) {
  const OperationResult ok = OperationResult::Ok(), notStarted = OperationResult::PgpExit(-1);
  struct Case {
    uint16_t choice;
    // The first is what the runner returns, the second what DispatchChoice passes on to the loop.
    // For encrypting (5, 6) a program that did not start or a cancel becomes Ok, but a real exit
    // code such as 21 stays. Decrypting (8) turns 31 into Ok, and the shell's exit code is
    // dropped. Signing (2) shows that -1 is otherwise passed on.
    OperationResult actionResult, loopResult;
  } cases[] = {
      {5, notStarted, ok},
      {6, notStarted, ok},
      {5, OperationResult::Cancelled(), ok},
      {5, OperationResult::PgpExit(21), OperationResult::PgpExit(21)},
      {8, OperationResult::PgpExit(31), ok},
      {8, ok, ok},
      {2, notStarted, notStarted},
      {0x0024, OperationResult::EditorExit(5), ok},
  };
  for (const auto& c : cases) {
    next_result = c.actionResult;
    EXPECT_EQ(DispatchChoice(ui, settings, run, c.choice), c.loopResult) << c.choice;
  }
}

TEST_F(MainMenuTest, ViewMessageWithoutViewCommandIsInsertKey) {
  // Without a view command item 17 runs the same function as "Insert public key"; once one is set,
  // the same row runs the viewer.
  DispatchChoice(ui, settings, run, 17);
  settings.ViewCommand = "less !F";
  DispatchChoice(ui, settings, run, 0x4D00);
  EXPECT_EQ(calls, (std::vector<std::string>{"insert", "view"}));
}

TEST_F(MainMenuTest, NoEditorShowsTheBoxAndZStillReloads) {
  testutil::ScopedEnv env;  // no editor of the user's either
  env.Set("VISUAL", nullptr);
  env.Set("EDITOR", nullptr);
  settings.Editor.clear();
  for (uint16_t choice : {uint16_t{1}, uint16_t{0x002C}, uint16_t{0x5A00}}) {
    // The time is counted from the clock's present reading, so in each round the key arrives only
    // after the box is up.
    term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);  // closes the box
    DispatchChoice(ui, settings, run, choice);
    std::string shown;  // as presented while the box waited for its key
    // The whole row is read, so the test does not depend on the column where the box begins.
    for (int x = 1; x <= 80; ++x) shown.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 12).Ch)));
    EXPECT_NE(shown.find("Editor not defined in WENDAX.CFG!"), std::string::npos) << choice;
  }
  // One entry for all three rounds: no editing function runs, yet the Z row still does its second
  // step.
  EXPECT_EQ(calls, (std::vector<std::string>{"reload"}));
}

TEST_F(MainMenuTest, TheLoopShowsResultsForHalfASecondAndEndsOnQuitQOrEsc) {
  // Three ways out: Esc, the hot key in lower case, and End to move the bar to the last item,
  // Quit, which Enter then picks.
  for (uint16_t quit : {key::Esc, key::Char('q'), key::End}) {
    calls.clear();
    next_result = OperationResult::PgpExit(3);
    term.Key(key::Char('s'));
    if (quit == key::End) {
      term.Keys({key::End, key::Enter});
    } else {
      term.Key(quit);
    }
    // Delays add up over the rounds; without this a 500 from an earlier round would satisfy the
    // check below.
    clock.ClearDelays();
    RunMainLoop(ui, settings, run);
    EXPECT_EQ(calls, (std::vector<std::string>{"sign"}));
    bool halfSecond = false;
    for (int d : clock.Delays()) halfSecond |= d == 500;
    EXPECT_TRUE(halfSecond) << "PGP: Unknown file for 500 ms";
  }
}

TEST_F(MainMenuTest, SilentResults) {
  // A PGP exit code of 40 or 41 (Wendax's own collar codes) is a PGP code outside the
  // table: nothing is shown.
  for (const OperationResult code :
       {OperationResult::Ok(), OperationResult::PgpExit(8), OperationResult::PgpExit(9),
        OperationResult::Reported(), OperationResult::PgpExit(-1), OperationResult::Cancelled(),
        OperationResult::PgpExit(40), OperationResult::PgpExit(41)}) {
    next_result = code;
    term.Key(key::Char('S'));
    term.Key(key::Esc);
    clock.ClearDelays();
    RunMainLoop(ui, settings, run);
    // A result message is held for 500 ms, so the absence of that delay is the sign that none was
    // shown.
    for (int d : clock.Delays()) EXPECT_NE(d, 500) << code.ExitCode();
  }
  // The counterpart to the silent codes: a collar error has a text, so the same probe must now
  // find the 500 ms delay.
  next_result = OperationResult::Collar(CollarOutcome::NotCollared);
  term.Key(key::Char('o'));
  term.Key(key::Esc);
  clock.ClearDelays();
  RunMainLoop(ui, settings, run);
  // The message box is gone, but the last presented frame before its wait showed it.
  bool shown = false;
  for (int d : clock.Delays()) shown |= d == 500;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace wx
