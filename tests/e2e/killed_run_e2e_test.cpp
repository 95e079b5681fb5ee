// The real program ended from outside in a real terminal: by SIGTERM, SIGHUP (the
// terminal window closed), SIGINT and SIGKILL, at the pick list and while PGP (the test
// double, which waits for a pass phrase, and then writes the text it was given as its
// output) runs. Afterwards nothing of the run is left in the current directory or
// $TMPDIR, the message is as it was, and the next Encrypt, with wendax-pgp on gpg1, runs
// as usual (after SIGKILL its start takes away what the killed run could not).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "e2e/demo_environment.h"
#include "doubles/pgp_double_script.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"
#include "testutil/leftovers.h"

namespace wx {
namespace {

using test::ReadFile;

// The program the pane's shell runs: its only child.
int ProgramPid(test::TmuxSession& tmux) {
  const std::string shell = tmux.Query("#{pane_pid}");
  std::ifstream in("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  in >> pid;
  return pid;
}

// Every name under dir, subdirectories included.
std::set<std::string> AllNames(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    names.insert(e.path().lexically_relative(dir).string());
  return names;
}

class KilledRunInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(demo_.Ok());
    message_ = demo_.Dir() + "/NETMAIL.MSG";
    // A body line no file holds by chance.
    std::string text = ReadFile(message_);
    const std::string line = "this netmail is plain text.";
    ASSERT_NE(text.find(line), std::string::npos);
    text.replace(text.find(line), line.size(), secret_);
    std::ofstream(message_, std::ios::binary | std::ios::trunc) << text;
    original_ = text;
    before_ = AllNames(demo_.Dir());
  }
  // PGP is the test double (true) or wendax-pgp.
  void UseDouble(bool on) {
    const std::string link = demo_.Dir() + "/pgp/pgp";
    const std::string real = std::filesystem::read_symlink(link).string();
    if (wendaxPgp_.empty()) wendaxPgp_ = real;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(on ? test::PgpDoublePath() : wendaxPgp_, link);
  }
  void Start() {
    const std::string command = "TMPDIR=" + tmp_.Path() + " WX_DOUBLE_SCRIPT=" +
                                script_dir_.File("double.script") + " WX_DOUBLE_LOG=" +
                                script_.LogPath() + " " + demo_.Command("NETMAIL.MSG FORCEMENU");
    tmux_ = std::make_unique<test::TmuxSession>(command);
    ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> dirs = {demo_.Dir(), tmp_.Path()};
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.Path(), ec))
      if (e.is_directory()) dirs.push_back(e.path().string());
    return testutil::FilesHolding(dirs, {secret_}, {message_});
  }

  test::DemoEnvironment demo_;
  testutil::TempDir tmp_;
  test::ScopedTempDir script_dir_;
  test::PgpDoubleScript script_{script_dir_.Path()};
  std::string wendaxPgp_;
  std::unique_ptr<test::TmuxSession> tmux_;
  const std::string secret_ = testutil::UniqueLine("this netmail is secret");
  std::string message_, original_;
  std::set<std::string> before_;
};

TEST_F(KilledRunInTmux, NothingOfTheRunIsLeftAndTheNextEncryptRuns) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    for (const bool duringPgp : {false, true}) {
      SCOPED_TRACE(testing::Message() << "signal " << sig << (duringPgp ? " during PGP" : " at the pick list"));
      // A PGP that goes on after a hang-up, as one that catches it would; killed outright,
      // the program cannot end it, and a PGP that stops at the hang-up is assumed.
      script_.Reset();
      if (sig != SIGKILL) script_.IgnoreHangup();
      script_.ReadPassPhrase("Enter pass phrase: ").Copy("WENDAX.TMP", "NETMAIL.asc").Exit(0);
      UseDouble(true);
      ASSERT_NO_FATAL_FAILURE(Start());
      tmux_->SendText("n");  // Sign & Encrypt
      ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s)")) << tmux_->Capture();
      if (duringPgp) {
        tmux_->SendKeys({"Enter"});
        ASSERT_TRUE(tmux_->WaitForText("Enter pass phrase", 20000)) << tmux_->Capture();
      }
      const int pid = ProgramPid(*tmux_);
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, sig), 0);
      ASSERT_TRUE(tmux_->WaitForText("EXIT=" + std::to_string(128 + sig))) << tmux_->Capture();
      usleep(300'000);  // anything PGP still did would be done by now
      EXPECT_EQ(ReadFile(message_), original_);
      if (sig != SIGKILL) {
        EXPECT_EQ(AllNames(demo_.Dir()), before_);
        EXPECT_EQ(AllNames(tmp_.Path()), std::set<std::string>{});
      }
      // Killed outright, the program can remove nothing: the WorkFile may stay until the
      // next start there, and nothing else holds the text.
      for (const std::string& f : Leftovers())
        EXPECT_TRUE(sig == SIGKILL && std::filesystem::path(f).filename() == "WENDAX.TMP") << f;
      tmux_.reset();

      // The next Encrypt, to the key the list starts on: the message is encrypted, and
      // nothing else is left, whatever the killed run left.
      std::ofstream(message_, std::ios::binary | std::ios::trunc) << original_;
      UseDouble(false);
      ASSERT_NO_FATAL_FAILURE(Start());
      // What a run killed outright left is gone as soon as the next one has started there.
      EXPECT_FALSE(std::filesystem::exists(demo_.Dir() + "/WENDAX.TMP"));
      EXPECT_FALSE(std::filesystem::exists(demo_.Dir() + "/WENDAX.LCK"));
      tmux_->SendText("e");
      ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s)")) << tmux_->Capture();
      tmux_->SendKeys({"Enter"});
      ASSERT_TRUE(tmux_->WaitForText("Press any key", 20000)) << tmux_->Capture();
      EXPECT_EQ(tmux_->Capture().find("exists already"), std::string::npos) << tmux_->Capture();
      tmux_->SendKeys({"Enter"});
      ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
      tmux_->SendKeys({"Escape"});
      ASSERT_TRUE(tmux_->WaitForText("EXIT=0")) << tmux_->Capture();
      tmux_.reset();
      EXPECT_NE(ReadFile(message_).find("-----BEGIN PGP MESSAGE-----"), std::string::npos);
      EXPECT_EQ(AllNames(demo_.Dir()), before_);
      EXPECT_EQ(AllNames(tmp_.Path()), std::set<std::string>{});
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
      std::ofstream(message_, std::ios::binary | std::ios::trunc) << original_;
    }
  }
}

}  // namespace
}  // namespace wx
