// The user of today with the old-timers' PGP 2.x keyring beside the keybox (the demo's
// Demo Modern, whose PGP directory holds both): Sysop Joe's PGP 2.x signature checks
// good and bad, plain and collared, through the real wendax-pgp; the keyring viewer and the
// recipient pick list the keys of both files in one list, the details naming where each
// key lives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;
using test::Shell;

class BothKindsInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (Shell("command -v gpg").find("/gpg") == std::string::npos)
      GTEST_SKIP() << "gpg is not installed";
    ASSERT_TRUE(demo_.Ok());
  }
  void Start(const std::string& args) {
    tmux_ = std::make_unique<test::TmuxSession>(demo_.Command(args, "modern"));
  }
  bool WaitForMenu() {
    for (int i = 0; i < 200; ++i) {
      const std::string s = tmux_->Capture();
      if (s.find("Wendax Menu") != std::string::npos &&
          s.find("Press any key") == std::string::npos)
        return true;
      usleep(50000);
    }
    return false;
  }
  bool Gone(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (tmux_->Capture().find(text) == std::string::npos) return true;
      usleep(50000);
    }
    return false;
  }
  // Picks an item by its hotkey; returns PGP's screen at "Press any key", then goes back to
  // the menu.
  std::string Item(const std::string& key) {
    tmux_->SendText(key);
    std::string screen;
    for (int i = 0; i < 600 && screen.find("Press any key") == std::string::npos; ++i) {
      usleep(50000);
      screen = tmux_->Capture();
    }
    EXPECT_NE(screen.find("Press any key"), std::string::npos) << key << "\n" << screen;
    tmux_->SendKeys({"Enter"});
    EXPECT_TRUE(WaitForMenu()) << key << "\n" << tmux_->Capture();
    return screen;
  }

  test::DemoEnvironment demo_{true};
  std::unique_ptr<test::TmuxSession> tmux_;
};

TEST_F(BothKindsInTmux, AnOldTimersSignatureChecksGoodAndBadPlainAndCollared) {
  const std::string message = demo_.Dir() + "/SIGNED.MSG";
  Start("SIGNED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  std::string said = Item("h");
  EXPECT_NE(said.find("Good signature from user \"Sysop Joe <joe@fido.example>\"."),
            std::string::npos)
      << said;

  const std::string clear = ReadFile(message);
  tmux_->SendText("o");
  for (int i = 0; i < 200 && ReadFile(message) == clear; ++i) usleep(25000);
  ASSERT_TRUE(WaitForMenu());
  const std::string collared = ReadFile(message);
  ASSERT_NE(collared.find("\r\n>PGP-Collar<\r\n"), std::string::npos) << collared;
  said = Item("h");
  EXPECT_NE(said.find("Good signature from user \"Sysop Joe"), std::string::npos) << said;

  // A word changed in the collared text: the check fails, and says so.
  std::string forged = collared;
  const size_t word = forged.find("change a word");
  ASSERT_NE(word, std::string::npos) << forged;
  forged.replace(word, 6, "CHANGE");
  std::ofstream(message, std::ios::binary | std::ios::trunc) << forged;
  said = Item("h");
  EXPECT_NE(said.find("Bad signature from user \"Sysop Joe"), std::string::npos) << said;
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=")) << tmux_->Capture();
}

TEST_F(BothKindsInTmux, TheViewerListsTheKeysOfBothAndTellsWhereEachLives) {
  Start("MODERN.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"v"});
  ASSERT_TRUE(tmux_->WaitForText("F1\u00B7Help")) << tmux_->Capture();
  const std::string screen = tmux_->Capture();
  // The four PGP 2.x keys of the demo, then the keybox's two.
  for (const char* who :
       {"Demo User <demo@wendax.example>", "Sysop Joe <joe@fido.example>", "Carol Point",
        "PGP Echo Moderator", "Demo Modern <modern@wendax.example>",
        "Sysop Jane <jane@wendax.example>"})
    EXPECT_NE(screen.find(who), std::string::npos) << who << "\n" << screen;
  EXPECT_LT(screen.find("Sysop Joe"), screen.find("Demo Modern"));
  EXPECT_NE(screen.find("[6 Keys]"), std::string::npos) << screen;

  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Fingerprint:")) << tmux_->Capture();
  EXPECT_TRUE(tmux_->WaitForText("Key info: PGP 2.x keyring pubring.pgp")) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(Gone("Key info")) << tmux_->Capture();
  tmux_->SendKeys({"End"});
  usleep(200000);
  tmux_->SendKeys({"Enter"});
  EXPECT_TRUE(tmux_->WaitForText("Key info: GnuPG 2 keybox pubring.kbx")) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(Gone("Key info")) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=")) << tmux_->Capture();
}

TEST_F(BothKindsInTmux, TheRecipientPickShowsTheKeysOfBoth) {
  Start("MODERN.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendText("e");
  ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s)")) << tmux_->Capture();
  ASSERT_TRUE(tmux_->WaitForText("Sysop Jane")) << tmux_->Capture();
  const std::string screen = tmux_->Capture();
  EXPECT_NE(screen.find("Sysop Joe <joe@fido.example>"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Carol Point"), std::string::npos) << screen;
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=")) << tmux_->Capture();
}

}  // namespace
}  // namespace wx
