// The message items from the main menu of the real program in a real terminal, with
// wendax-pgp on gpg1 on a copy of the demo environment: clear-sign, check, collar and
// uncollar, tamper, check again, decrypt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "e2e/demo_in_tmux.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;

class MessageItemsInTmux : public test::DemoInTmux {
 protected:
  // Picks a menu item by its hotkey, waits for PGP's screen and, if asked, for the text
  // PGP shows; then a key and the menu again.
  void Item(const std::string& key, const std::string& shown) {
    tmux_->SendText(key);
    ASSERT_TRUE(tmux_->WaitForText("Press any key", 20000)) << key << "\n" << tmux_->Capture();
    if (!shown.empty()) {
      EXPECT_TRUE(tmux_->WaitForText(shown, 1000)) << tmux_->Capture();
    }
    screen_ = tmux_->Capture();
    tmux_->SendKeys({"Enter"});
    // The menu is drawn again once the item (and any result notice) is done.
    ASSERT_TRUE(WaitForMenu()) << key << "\n" << tmux_->Capture();
  }
  // Collar and uncollar show nothing of their own: wait until the message has changed
  // (the menu is still on the screen before the item has even begun).
  void QuietItem(const std::string& key, const std::string& message) {
    const std::string before = ReadFile(message);
    tmux_->SendText(key);
    for (int i = 0; i < 200 && ReadFile(message) == before; ++i) usleep(25000);
    ASSERT_TRUE(WaitForMenu()) << key << "\n" << tmux_->Capture();
  }
  bool WaitForMenu() {
    for (int i = 0; i < 200; ++i) {
      const std::string s = tmux_->Capture();
      if (s.find("Wendax Menu") != std::string::npos &&
          s.find("Press any key") == std::string::npos &&
          s.find("Press a key") == std::string::npos && s.find("error") == std::string::npos)
        return true;
      usleep(50000);
    }
    return false;
  }

  std::string screen_;
};

TEST_F(MessageItemsInTmux, ClearSignCheckCollarTamperDecrypt) {
  const std::string message = demo_.Dir() + "/NETMAIL.MSG";
  Start("NETMAIL.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));

  Item("c", "ClearSign message");
  const std::string signed_text = ReadFile(message);
  EXPECT_NE(signed_text.find("\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n"), std::string::npos);
  EXPECT_NE(screen_.find("Executing: "), std::string::npos);

  Item("h", "Good signature from user \"Demo User");
  EXPECT_EQ(ReadFile(message), signed_text);

  QuietItem("o", message);
  const std::string collared = ReadFile(message);
  EXPECT_NE(collared.find("\r\n>PGP-Collar<\r\n"), std::string::npos);
  Item("h", "Good signature from user \"Demo User");
  EXPECT_EQ(ReadFile(message), collared);
  QuietItem("u", message);
  EXPECT_EQ(ReadFile(message), signed_text);

  std::string tampered = signed_text;
  tampered.replace(tampered.find("plain text"), 5, "PLAIN");
  std::ofstream(message, std::ios::binary | std::ios::trunc) << tampered;
  Item("h", "Bad signature from user \"Demo User");
  EXPECT_EQ(ReadFile(message), tampered);

  Item("d", "Bad signature from user \"Demo User");
  const std::string decrypted = ReadFile(message);
  EXPECT_EQ(decrypted.rfind("*** Wendax WARNING ***\r\nBad signature from user \"Demo User", 0), 0u)
      << decrypted;
  EXPECT_NE(decrypted.find("\r\nthis netmail is PLAIN text."), std::string::npos);
  EXPECT_EQ(decrypted.find("-----BEGIN PGP"), std::string::npos);

  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
