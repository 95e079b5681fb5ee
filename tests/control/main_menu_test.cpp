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
    // Every action records its name and leaves the result the test asked for.
    auto record = [this](const char* name) {
      return [this, name](int16_t& result, uint16_t) {
        calls.push_back(name);
        result = next_result;
      };
    };
    actions.EditMessage = record("edit");
    actions.Sign = record("sign");
    actions.ClearSign = record("clearsign");
    actions.ClearSignCollar = record("clearsign+collar");
    actions.Encrypt = record("encrypt");
    actions.SignEncrypt = record("sign+encrypt");
    actions.CheckSignature = record("check");
    actions.Decrypt = record("decrypt");
    actions.InsertKey = record("insert");
    actions.ViewPublicRing = record("pubring");
    actions.ViewSecretRing = record("secring");
    actions.Collar = record("collar");
    actions.Uncollar = record("uncollar");
    actions.ViewCommand = record("view");
    actions.EditConfig = record("editcfg");
    actions.ReloadConfig = record("reload");
    actions.EditPgpConfig = record("editpgpcfg");
    actions.DosShell = record("shell");
    actions.SelectUserId = record("selectuid");
    settings.Editor = "vi !F";
  }
  Settings settings;
  MenuActions actions;
  std::vector<std::string> calls;
  int16_t next_result = 0;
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
  for (int x = 42; x <= 67; ++x) row.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 6).Ch)));
  EXPECT_EQ(row, "Edit message              ");
  EXPECT_EQ(term.Presented().At(45, 6).Attr,
            static_cast<uint8_t>((colors.BarColor & 0xF0) | (colors.TmNiceColor & 0x0F)));  // "t" in the bar
  EXPECT_EQ(term.Presented().At(42, 7).Attr, colors.HighlightColor);  // "S" of Sign
  EXPECT_EQ(term.Presented().At(43, 7).Attr, colors.NormalColor);
  row.clear();
  for (int x = 42; x <= 47; ++x) row.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 23).Ch)));
  EXPECT_EQ(row, "Quit  ");
  EXPECT_EQ(windows.Count(), 0);  // closed again
}

TEST_F(MainMenuTest, ItemsAndHotkeysLeadToTheSameAction) {
  struct Case {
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
    int16_t result = 0;
    DispatchChoice(ui, settings, actions, c.choice, result);
    ASSERT_EQ(calls.size(), 1u) << std::hex << c.choice;
    EXPECT_EQ(calls[0], c.action) << std::hex << c.choice;
  }
}

TEST_F(MainMenuTest, ResultRules) {
  struct Case {
    uint16_t choice;
    int16_t actionResult, loopResult;
  } cases[] = {
      {5, -1, 0}, {6, -1, 0}, {5, 21, 21}, {8, 31, 0}, {8, 0, 0}, {2, -1, -1}, {0x0024, 5, 0},
  };
  for (const auto& c : cases) {
    next_result = c.actionResult;
    int16_t result = 0;
    DispatchChoice(ui, settings, actions, c.choice, result);
    EXPECT_EQ(result, c.loopResult) << c.choice;
  }
}

TEST_F(MainMenuTest, ViewMessageWithoutViewCommandIsInsertKey) {
  int16_t result = 0;
  DispatchChoice(ui, settings, actions, 17, result);
  settings.ViewCommand = "less !F";
  DispatchChoice(ui, settings, actions, 0x4D00, result);
  EXPECT_EQ(calls, (std::vector<std::string>{"insert", "view"}));
}

TEST_F(MainMenuTest, NoEditorShowsTheBoxAndZStillReloads) {
  testutil::ScopedEnv env;  // no editor of the user's either
  env.Set("VISUAL", nullptr);
  env.Set("EDITOR", nullptr);
  settings.Editor.clear();
  for (uint16_t choice : {uint16_t{1}, uint16_t{0x002C}, uint16_t{0x5A00}}) {
    term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);  // closes the box
    int16_t result = 0;
    DispatchChoice(ui, settings, actions, choice, result);
    std::string shown;  // as presented while the box waited for its key
    for (int x = 1; x <= 80; ++x) shown.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 12).Ch)));
    EXPECT_NE(shown.find("Editor not defined in WENDAX.CFG!"), std::string::npos) << choice;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"reload"}));
}

TEST_F(MainMenuTest, TheLoopShowsResultsForHalfASecondAndEndsOnQuitQOrEsc) {
  for (uint16_t quit : {key::Esc, key::Char('q'), key::End}) {
    calls.clear();
    next_result = 3;
    term.Key(key::Char('s'));
    if (quit == key::End) {
      term.Keys({key::End, key::Enter});
    } else {
      term.Key(quit);
    }
    clock.ClearDelays();
    RunMainLoop(ui, settings, actions);
    EXPECT_EQ(calls, (std::vector<std::string>{"sign"}));
    bool halfSecond = false;
    for (int d : clock.Delays()) halfSecond |= d == 500;
    EXPECT_TRUE(halfSecond) << "PGP: Unknown file for 500 ms";
  }
}

TEST_F(MainMenuTest, SilentResults) {
  for (int16_t code : {int16_t{0}, int16_t{8}, int16_t{9}, int16_t{100}, int16_t{-1}}) {
    next_result = code;
    term.Key(key::Char('S'));
    term.Key(key::Esc);
    clock.ClearDelays();
    RunMainLoop(ui, settings, actions);
    for (int d : clock.Delays()) EXPECT_NE(d, 500) << code;
  }
  next_result = 41;
  term.Key(key::Char('o'));
  term.Key(key::Esc);
  clock.ClearDelays();
  RunMainLoop(ui, settings, actions);
  // The message box is gone, but the last presented frame before its wait showed it.
  bool shown = false;
  for (int d : clock.Delays()) shown |= d == 500;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace wx
