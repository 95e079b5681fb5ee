/*
 * Checks how the editor and view settings become command lines and how the runners behave around
 * the child process. The table test works on strings alone. The other tests run the PGP double as
 * the command interpreter, so its recorded arguments show what a shell would have received. They
 * script the exit code and queue a key before the run; no input left pending afterwards means the
 * runner waited and took it.
 */
#include "control/command_runners.h"

#include <stdlib.h>

#include "common/ui_services_fixture.h"
#include "doubles/pgp_double_script.h"

namespace wx {
namespace {

TEST(CommandRunners, PlaceholdersAndQuoting) {
  struct Case {
    std::string setting, file, command;
    bool wait;
  } cases[] = {
      {"EDIT", "/m/a.msg", "EDIT", false},
      {"EDIT !F !W", "/m/a.msg", "EDIT /m/a.msg ", true},
      {"nano !f", "/m/a.msg", "nano /m/a.msg", false},
      {"less !w!F", "/m/a.msg", "less /m/a.msg", true},
      {"vi !F", "/m/my mail;rm -rf ~.msg", "vi '/m/my mail;rm -rf ~.msg'", false},
      {"vi !F", "/m/it's", "vi '/m/it'\\''s'", false},
      {"x !F !F", "/a", "x /a !F", false},
      {"NANO !F", "/home/joe/mail/Now!wait.msg", "NANO '/home/joe/mail/Now!wait.msg'", false},
      {"NANO !F !W", "/m/x!W!f.msg", "NANO '/m/x!W!f.msg' ", true},
      {"V !!WF", "/a", "V !F", true},
  };
  // The first !F becomes the file name, quoted if the shell could misread it, and !W is removed
  // and asks for a wait. The inserted name is not searched for placeholders: the "!w" in
  // "Now!wait.msg" sets no wait. An !F that appears through the removal, as in "!!WF", stays as it
  // is.
  for (const auto& c : cases) {
    const ExpandedCommand e = ExpandPlaceholders(c.setting, c.file);
    EXPECT_EQ(e.Command, c.command) << c.setting;
    EXPECT_EQ(e.Wait, c.wait) << c.setting;
  }
  EXPECT_EQ(InterpreterCommand("vi x").Line, " -c vi x");
  EXPECT_EQ(InterpreterCommand("vi x").Args, (std::vector<std::string>{"-c", "vi x"}));
}

class CommandRunnersTest : public test::UiServicesFixture {
 protected:
  // Makes the runners start the double in place of a shell; the destructor unsets it for later
  // tests in the process.
  CommandRunnersTest() { setenv("COMSPEC", test::PgpDoublePath().c_str(), 1); }
  ~CommandRunnersTest() override { unsetenv("COMSPEC"); }
  // A key typed once the child has ended: the child reads keys typed while it runs.
  void KeyAfterChild(uint16_t code) { term.Push(InputEvent::Key(code), clock.NowMs() + 100000); }
  test::ScopedTempDir dir;
  test::PgpDoubleScript script{dir.Path()};
  Settings settings;
};

TEST_F(CommandRunnersTest, EditorRunsThroughTheInterpreterAndWaitsWhenAsked) {
  // A patterned screen makes an incomplete restore show up, which a blank one would hide.
  FillPattern();
  const ScreenBuffer before = con.Screen();
  settings.Editor = "EDIT !F !W";
  script.Exit(0);
  KeyAfterChild(key::Char('x'));  // for the "Press any key"
  EXPECT_EQ(RunEditor(ui, settings, "/m/a.msg"), 0);
  ASSERT_EQ(script.Runs().size(), 1u);
  EXPECT_EQ(script.Runs()[0].args, (std::vector<std::string>{test::PgpDoublePath(), "-c", "EDIT /m/a.msg "}));
  EXPECT_EQ(term.Pending(), 0u);
  EXPECT_EQ(con.Screen().Cells, before.Cells);  // restored after the wait
}

TEST_F(CommandRunnersTest, NoWaitUnlessAskedOrFailed) {
  settings.Editor = "EDIT";
  script.Exit(0);
  // No key is queued here, as exit code 0 without !W must not wait.
  EXPECT_EQ(RunEditor(ui, settings, "/m/a.msg"), 0);
  EXPECT_EQ(script.Runs()[0].args.back(), "EDIT");
  script.Reset();
  script.Exit(3);
  KeyAfterChild(key::Enter);
  EXPECT_EQ(RunEditor(ui, settings, "/m/a.msg"), 3);
  EXPECT_EQ(term.Pending(), 0u);  // the failed run waited for the key
}

TEST_F(CommandRunnersTest, EveryViewWaitsAgain) {
  settings.ViewCommand = "LIST !F !W";
  // The second round would leave its key pending if the first had removed !W from the stored
  // setting.
  for (int run = 0; run < 2; ++run) {
    script.Reset();
    script.Exit(0);
    KeyAfterChild(key::Enter);
    EXPECT_EQ(RunViewCommand(ui, settings, "/m/a.msg"), 0);
    EXPECT_EQ(term.Pending(), 0u) << run;
  }
  EXPECT_EQ(settings.ViewCommand, "LIST !F !W");
}

}  // namespace
}  // namespace wx
