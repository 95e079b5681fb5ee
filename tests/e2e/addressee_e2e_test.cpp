// The addressee's key in the real program in a real terminal, with wendax-pgp on gpg1 on
// a copy of the demo: a netmail to Sysop Joe names him on the start screen, Encrypt opens
// on his key with it tagged beside the own key (ENCRYPTTOSELF), and Enter encrypts to
// the two of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "e2e/demo_in_tmux.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;

class AddresseeInTmux : public test::DemoInTmux {};

TEST_F(AddresseeInTmux, EncryptOpensOnTheAddresseesKey) {
  const std::string message = demo_.Dir() + "/TOJOE.MSG";
  std::ofstream(message, std::ios::binary)
      << "\x01INTL 2:240/1 2:240/5\r\n\x01"
         "FMPT 3\r\n\x01MSGID: 2:240/5.3 5f3a1d01\r\n"
         "To: Sysop Joe, 2:240/1\r\n \r\nHello Joe,\r\n\r\nonly for your eyes.\r\n"
         "--- GoldED 2.50\r\n * Origin: Demo Point (2:240/5.3)\r\n";
  Start("TOJOE.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  EXPECT_TRUE(tmux_->WaitForText("\u25A0 Addressee: Sysop Joe <2:240/1>")) << tmux_->Capture();
  tmux_->SendText("e");
  ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s) [")) << tmux_->Capture();
  ASSERT_TRUE(tmux_->WaitForText("[2]")) << tmux_->Capture();
  const std::vector<std::string> rows = tmux_->CaptureLines();
  ASSERT_GE(rows.size(), 22u);
  // Joe's row (the second key) is tagged, and his user ID is on the bottom line.
  EXPECT_EQ(rows[10].rfind("\u2502\u25A0 ", 0), 0u) << rows[10];
  EXPECT_NE(rows[10].find("Sysop Joe <joe@fido.example>"), std::string::npos) << rows[10];
  EXPECT_NE(rows[21].find("Sysop Joe <joe@fido.example>"), std::string::npos) << rows[21];
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
  const std::string ran = tmux_->Capture();
  EXPECT_NE(ran.find("Key for user ID: Sysop Joe"), std::string::npos) << ran;
  EXPECT_NE(ran.find("Key for user ID: Demo User"), std::string::npos) << ran;
  tmux_->SendKeys({"Enter"});
  for (int i = 0; i < 100 && ReadFile(message).find("BEGIN PGP MESSAGE") == std::string::npos; ++i)
    usleep(50000);
  const std::string encrypted = ReadFile(message);
  EXPECT_NE(encrypted.find("To: Sysop Joe, 2:240/1\r\n \r\n\x01"
                           "ENC: PGP"),
            std::string::npos)
      << encrypted;
  EXPECT_EQ(encrypted.find("only for your eyes"), std::string::npos);
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
