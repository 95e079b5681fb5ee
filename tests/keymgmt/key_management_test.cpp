// The key management menu on the in-memory screen, with the PGP test double run on the
// pty: the window and its items, the hot letters and the ways out, and for every command
// what reaches PGP, under which title, and whether PGP's output waits for a key.
#include "keymgmt/key_management.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "doubles/pgp_double_script.h"
#include "keymgmt/key_management_menu.h"
#include "keyring/browser_fixture.h"
#include "keyring/keyring_reader.h"
#include "platform/cp437.h"
#include "ui/window_stack.h"

namespace wx {
namespace {

using Lines = std::vector<std::string>;

std::string RowText(const ScreenBuffer& s, int y) {
  std::string row;
  for (int x = 1; x <= ScreenCols; ++x) row.push_back(static_cast<char>(Cp437Shown(s.At(x, y).Ch)));
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Notes the runner's title line of every run and every frame's text.
class RecordingTerminal : public TestTerminal {
 public:
  using TestTerminal::TestTerminal;
  void Present(const ScreenBuffer& s) override {
    TestTerminal::Present(s);
    std::string all;
    for (int y = 1; y <= ScreenRows; ++y) all += RowText(s, y) + "\n";
    if (frames.empty() || frames.back() != all) frames.push_back(all);
    if (all.find("Key Management Menu") != std::string::npos) lastMenu = s;
    if (RowText(s, 2).starts_with("Executing: ")) {
      const std::string title = RowText(s, 1);
      if (titles.empty() || titles.back() != title) titles.push_back(title);
      runAttr = s.At(ScreenCols, ScreenRows).Attr;  // the runner cleared the screen in it
    }
  }
  bool EverShown(const std::string& text) const {
    for (const std::string& f : frames)
      if (f.find(text) != std::string::npos) return true;
    return false;
  }
  void Forget() {
    frames.clear();
    titles.clear();
  }
  Lines frames, titles;
  ScreenBuffer lastMenu;
  uint8_t runAttr = 0;
};

class KeyManagementTest : public ::testing::Test {
 protected:
  KeyManagementTest() {
    mouse.MouseReset();
    EXPECT_EQ(::symlink(test::PgpDoublePath().c_str(), (pgpDir.Path() + "/pgp").c_str()), 0);
    env.PgpDir = pgpDir.Path();
    env.MyName = "Me <me@example.org>";
    fixtures::WriteFile(
        pgpDir.File("PUBRING.PGP"),
        test::RingBytes({{"Ann <ann@example.org>"}, {"Bob \"B\" <b@x; rm -rf .>"}}));
  }

  static InputEvent K(uint16_t code) { return InputEvent::Key(code); }
  static InputEvent Ch(char c) { return InputEvent::Key(key::Char(static_cast<unsigned char>(c))); }
  // Events a little apart in test time; later ones a minute on, after PGP has ended.
  void Play(const std::vector<InputEvent>& events, uint64_t gap = 50) {
    at = std::max(at, clock.NowMs());
    for (const InputEvent& e : events) term.Push(e, at += gap);
  }
  void Later(const std::vector<InputEvent>& events) { Play(events, 60'000); }

  void Run() { result = KeyManagement(ui, settings, env, keyring, choice); }
  std::string Ring() const { return pgpDir.Path() + "/PUBRING.PGP"; }

  TestClock clock;
  RecordingTerminal term{clock};
  Console con{term, clock};
  InputPump pump{con};
  Keyboard kbd{pump};
  Mouse mouse{pump};
  WindowStack windows{con};
  ColorSet colors;
  Ui ui{con, kbd, mouse, windows, colors, {}};
  test::ScopedTempDir pgpDir, scriptDir;
  test::PgpDoubleScript script{scriptDir.Path()};
  Settings settings;
  PgpEnvironment env;
  KeyringState keyring;
  KeyList& list = keyring.List;
  uint16_t choice = 0;
  OperationResult result = OperationResult::Ok();
  uint64_t at = 0;
};

TEST_F(KeyManagementTest, MenuWindowItemsAndHotLetters) {
  Play({K(key::Esc)});
  uint16_t c = 0;
  KeyManagementMenu(ui, c);
  EXPECT_EQ(c, KeyMenuQuit);
  ASSERT_FALSE(term.frames.empty());
  // The frame as it stood while the menu waited: the last one with the menu in it.
  std::string shown;
  for (const std::string& f : term.frames)
    if (f.find("Key Management Menu") != std::string::npos) shown = f;
  Lines rows;
  std::istringstream in(shown);
  for (std::string r; std::getline(in, r);) rows.push_back(r);
  ASSERT_GE(rows.size(), 16u);
  auto cut = [&](int y, int x1, int x2) {
    std::string r = rows[static_cast<size_t>(y - 1)];
    r.resize(80, ' ');
    return r.substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
  };
  EXPECT_NE(cut(6, 40, 70).find("Key Management Menu"), std::string::npos);
  EXPECT_EQ(static_cast<uint8_t>(cut(6, 40, 40)[0]), 0xD5);  // frame set 4: double top
  EXPECT_EQ(static_cast<uint8_t>(cut(16, 40, 40)[0]), 0xD4);
  const Lines items = {
      "Generate keypair",          "Certify (sign) a key",       "Edit User-ID/Passphrase",
      "Remove a key (or User-ID)", "View keyring contents",      "View fingerprints",
      "Check keyring signatures",  "Remove sig. from a User-ID", "Select User-ID"};
  for (int i = 0; i < 9; ++i) {
    std::string text = items[static_cast<size_t>(i)];
    text.resize(26, ' ');  // 28 with the two tildes
    EXPECT_EQ(cut(7 + i, 42, 67), text) << i;
  }
  for (const std::string& t : KeyManagementMenuTexts()) EXPECT_EQ(t.size(), 28u);
  // The hot letter of each item stands out on the screen (item 1 under the bar).
  const int hot[] = {42, 42, 42, 42, 42, 47, 43, 50, 42};
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(term.lastMenu.At(hot[i], 7 + i).Attr, colors.HighlightColor) << i;
  EXPECT_EQ(term.lastMenu.At(43, 7).Attr, colors.BarColor);
  EXPECT_EQ(term.lastMenu.At(43, 8).Attr, colors.NormalColor);
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(KeyManagementTest, LettersEnterAndTheWaysOut) {
  struct Case {
    std::vector<InputEvent> keys;
    uint16_t command;
  } cases[] = {
      {{Ch('g')}, 1},
      {{Ch('C')}, 2},
      {{Ch('e')}, 3},
      {{Ch('r')}, 4},
      {{Ch('v')}, 5},
      {{Ch('V')}, 5},
      {{Ch('f')}, 6},
      {{Ch('h')}, 7},
      {{Ch('i')}, 8},
      {{Ch('s')}, 9},
      {{Ch('q')}, 18},
      {{Ch('Q')}, 18},
      {{K(key::Esc)}, 18},
      {{K(key::Down), K(key::Down), K(key::Down), K(key::Down), K(key::Enter)}, 5},
      {{K(key::Up), K(key::Enter)}, 9},  // the bar wraps from item 1
  };
  for (const Case& c : cases) {
    Play(c.keys);
    uint16_t got = 0;
    KeyManagementMenu(ui, got);
    EXPECT_EQ(got, c.command) << c.command;
  }
  // The right button leaves as Esc does.
  term.Click(2, 10, 10);
  uint16_t got = 0;
  KeyManagementMenu(ui, got);
  EXPECT_EQ(got, KeyMenuQuit);
  // A left click on item 6 chooses it (mouse cells count from 0: row 11 is item 6).
  term.Click(1, 50, 11);
  KeyManagementMenu(ui, got);
  EXPECT_EQ(got, 6);
}

TEST_F(KeyManagementTest, EveryCommandsArgumentsTitleAndPause) {
  const std::string ann = "Ann <ann@example.org>", bob = "Bob \"B\" <b@x; rm -rf .>";
  struct Case {
    char letter;
    int pick;  // the key picked (1 or 2), 0 for the commands that pick none
    std::string options, myName;
    int exit;
    Lines args;
    std::string title;
    bool pauses;
  } cases[] = {
      {'g', 0, " ", "M", 0, {"-kg"}, "Generate key", false},
      {'g',
       0,
       " +batchmode \"two words\" ",
       "M",
       3,
       {"+batchmode", "two words", "-kg"},
       "Generate key",
       true},
      {'c',
       2,
       " +x ",
       "Me <me@example.org>",
       0,
       {"-ks", bob, "-u", "Me <me@example.org>"},
       "Certifying key",
       false},
      {'c', 1, " ", "", 7, {"-ks", ann}, "Certifying key", true},
      {'e',
       0,
       " +x ",
       "Me <me@example.org>",
       0,
       {"-ke", "Me <me@example.org>"},
       "Edit UserID",
       false},
      {'e', 0, " ", "Me", 1, {"-ke", "Me"}, "Edit UserID", false},
      {'e', 0, " ", "Me", 2, {"-ke", "Me"}, "Edit UserID", true},
      {'e', 0, " ", "", 0, {"-ke"}, "Edit UserID", false},
      {'r', 1, " ", "M", 0, {"-kr", ann}, "Remove key", false},
      {'r', 2, " -z x ", "M", 16, {"-z", "x", "-kr", bob}, "Remove key", true},
      {'v', 0, " +x ", "M", 15, {"-kvm"}, "View keyring", false},
      {'f', 0, " +x ", "M", 1, {"-kvcm"}, "View Fingerprints", false},
      {'h',
       0,
       " +x ",
       "M",
       17,
       {"-kcm"},
       "Check keyring (may take a while on large keyrings)",
       false},
      {'i', 2, " ", "M", 0, {"-krs", bob}, "Remove signature", false},
      {'i', 1, " +y ", "M", 19, {"+y", "-krs", ann}, "Remove signature", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " exit " + std::to_string(c.exit));
    script.Reset();
    script.Print("output of pgp").Exit(c.exit);
    term.Forget();
    settings.PgpOptions = c.options;
    env.MyName = c.myName;
    env.PubringPath.clear();
    Play({Ch(c.letter)});
    if (c.pick == 2) Play({K(key::Down)});
    if (c.pick) Play({K(key::Enter)});
    if (c.pauses) term.PushWhenShown(K(key::Enter), "\xFE Press any key");
    Later({Ch('q')});
    result = OperationResult::PgpExit(5);
    Run();
    EXPECT_EQ(choice, KeyMenuQuit);
    EXPECT_EQ(result, OperationResult::Ok());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(term.Pending(), 0u);
    const auto runs = script.Runs();
    ASSERT_EQ(runs.size(), 1u);
    Lines args(runs[0].args.begin() + 1, runs[0].args.end());
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(term.titles, Lines{c.title});
    EXPECT_EQ(term.EverShown("Press any key"), c.pauses);
    // Filled in by the pick lists, and by View, Fingerprints and Check.
    const bool fills = c.pick || c.letter == 'v' || c.letter == 'f' || c.letter == 'h';
    EXPECT_EQ(env.PubringPath, fills ? Ring() : "");
    // The menu came back, on item 1.
    EXPECT_TRUE(term.frames.back().find("Key Management Menu") != std::string::npos);
  }
}

// Certify and Edit run PGP in light grey whatever colour was set; the others in that
// colour. Every command gives the screen back as it was.
TEST_F(KeyManagementTest, CertifyAndEditRunInLightGrey) {
  const struct {
    char letter;
    bool pick;
    uint8_t attr;
  } cases[] = {
      {'c', true, 7}, {'e', false, 7}, {'g', false, 0x1E}, {'r', true, 0x1E}, {'v', false, 0x1E}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    script.Reset();
    script.Print("output of pgp").Exit(0);
    term.runAttr = 0;
    con.SetTextAttr(0x1E);
    Play({Ch(c.letter)});
    if (c.pick) Play({K(key::Enter)});
    Later({Ch('q')});
    const ScreenBuffer before = con.Screen();
    Run();
    ASSERT_EQ(script.Runs().size(), 1u);
    EXPECT_EQ(term.runAttr, c.attr);
    for (int y = 1; y <= ScreenRows; ++y) EXPECT_EQ(RowText(con.Screen(), y), RowText(before, y));
  }
}

TEST_F(KeyManagementTest, PickListsTitlesAndEscapeRunsNothing) {
  struct Case {
    char letter;
    std::string title;
  } cases[] = {{'c', "Choose key to certify ["},
               {'r', "Choose key to remove ["},
               {'i', "Key to remove sig from ["}};
  for (const Case& c : cases) {
    script.Reset();
    term.Forget();
    Play({Ch(c.letter), Ch(' '), K(key::Esc), Ch('q')});
    Run();
    EXPECT_TRUE(term.EverShown(c.title + Ring() + "]")) << c.title;
    EXPECT_TRUE(term.EverShown("[2 Keys]")) << c.title;
    EXPECT_TRUE(script.Runs().empty()) << c.title;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(keyring.Tags.IsTagged(1), false);  // Space does not tag here
    EXPECT_EQ(choice, KeyMenuQuit);
  }
}

TEST_F(KeyManagementTest, NoPublicKeyringGivesAnEmptyList) {
  std::filesystem::remove(Ring());
  Play({Ch('r'), K(key::Enter), Ch('q')});
  Run();
  EXPECT_TRUE(term.EverShown("*** NO KEYS FOUND ***"));
  EXPECT_TRUE(script.Runs().empty());
}

TEST_F(KeyManagementTest, SelectUserIdSetsMyNameForTheNextCertify) {
  fixtures::WriteFile(
      pgpDir.File("SECRING.PGP"),
      test::RingBytes({{"First <f@x>", 1024, 1, true}, {"Second <s@x>", 1024, 2, true}}));
  script.Print("ok").Exit(0);
  Play({Ch('s'), K(key::Down), K(key::Enter), Ch('c'), K(key::Enter)});
  Later({Ch('q')});
  Run();
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args,
            (Lines{runs[0].args[0], "-ks", "Ann <ann@example.org>", "-u", "Second <s@x>"}));
  EXPECT_EQ(env.MyName, "Second <s@x>");
}

// A key's maker chooses its user ID: one that begins with "-" reaches PGP as the key's ID
// wherever a user ID goes, and so does a MyName of that kind (the key ID of the secret
// key that holds it). Each command runs PGP once, on the key picked.
TEST_F(KeyManagementTest, UserIdsThatLookLikeOptionsGoByKeyId) {
  const Lines uids = {"-o x", "-kr", "--", "-u me", "Ann <ann@example.org>"};
  std::vector<test::TestKey> keys;
  for (size_t i = 0; i < uids.size(); ++i)
    keys.push_back({uids[i], 1024, static_cast<uint32_t>(700000000 + i * 86400)});
  fixtures::WriteFile(pgpDir.File("PUBRING.PGP"), test::RingBytes(keys));
  fixtures::WriteFile(pgpDir.File("SECRING.PGP"),
                      test::RingBytes({{"Other <o@x>", 1024, 3, true}, {"-u me", 1024, 9, true}}));
  auto idsOf = [&](const std::string& ring) {
    const uint16_t count = ReadKeyring(ring, list, settings.PgpVersion);
    Lines ids;
    for (uint16_t n = 1; n <= count; ++n) ids.push_back("0x" + HexLong(list[n].KeyId));
    ClearKeyList(list, count);
    return ids;
  };
  const Lines pub = idsOf(Ring()), sec = idsOf(pgpDir.File("SECRING.PGP"));
  ASSERT_EQ(pub.size(), 5u);
  const std::string me = sec[1];
  struct Case {
    char letter;
    int pick;  // 1..5, 0 for Edit
    std::string myName;
    Lines args;
  } cases[] = {
      {'c', 1, "Me", {"-ks", pub[0], "-u", "Me"}},
      {'c', 2, "Me", {"-ks", pub[1], "-u", "Me"}},
      {'r', 3, "Me", {"-kr", pub[2]}},
      {'r', 4, "Me", {"-kr", pub[3]}},
      {'i', 1, "Me", {"-krs", pub[0]}},
      {'i', 5, "Me", {"-krs", "Ann <ann@example.org>"}},
      {'c', 5, "-u me", {"-ks", "Ann <ann@example.org>", "-u", me}},
      {'c', 3, "-u", {"-ks", pub[2], "-u", me}},  // held in a secret user ID
      {'c', 5, "-nobody", {"-ks", "Ann <ann@example.org>", "-u", "-nobody"}},
      {'e', 0, "-u me", {"-ke", me}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " key " + std::to_string(c.pick) + " " + c.myName);
    script.Reset();
    script.Print("output of pgp").Exit(0);
    env.MyName = c.myName;
    Play({Ch(c.letter)});
    for (int i = 1; i < c.pick; ++i) Play({K(key::Down)});
    if (c.pick) Play({K(key::Enter)});
    Later({Ch('q')});
    Run();
    const auto runs = script.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Lines(runs[0].args.begin() + 1, runs[0].args.end()), c.args);
  }
}

}  // namespace
}  // namespace wx
