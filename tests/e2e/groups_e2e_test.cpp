// Recipient groups in the real program in a real terminal, with wendax-pgp on gpg1 on a
// copy of the demo: a group of Demo User and Sysop Joe is created from the Group
// Management Menu, the netmail is encrypted to it and decrypted with each of the two
// secret keys, then signed (by PGP's default key, no -u) and encrypted to the group.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "e2e/demo_in_tmux.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The armored block of a message, as a file of its own.
std::string ArmoredBlock(const std::string& message) {
  const size_t begin = message.find("-----BEGIN PGP MESSAGE-----");
  const std::string end_line = "-----END PGP MESSAGE-----";
  const size_t end = message.find(end_line, begin);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return message.substr(begin, end + end_line.size() - begin) + "\r\n";
}

class GroupsInTmux : public test::DemoInTmux {
 protected:
  void SetUp() override {
    DemoInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = demo_.Dir();
    message_ = dir_ + "/NETMAIL.MSG";
    original_ = ReadFile(message_);
    // Sysop Joe's side: the demo keys again, his secret key this time.
    const std::string keygen = "cd " + std::string(WX_SOURCE_DIR) +
                               "/demo && python3 -c \"import build_demo; build_demo.keygen("
                               "'keys.json', '" +
                               dir_ + "/joe', {'joe'})\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(keygen.c_str()), 0);
    Start("NETMAIL.MSG FORCEMENU");
    ASSERT_TRUE(tmux_->WaitForText("Wendax Menu", 10000)) << tmux_->Capture();
  }

  // Decrypts the message's armored block with the secret key in pgp_dir; wendax-pgp's
  // exit code, its screen output in *shown and the plain text in *plain.
  int DecryptWith(const std::string& pgp_dir, std::string* shown, std::string* plain) {
    WriteFile(dir_ + "/check.asc", ArmoredBlock(ReadFile(message_)));
    std::remove((dir_ + "/check.txt").c_str());
    const std::string cmd = "cd " + dir_ + " && PGPPATH=" + pgp_dir + " " + WX_WENDAX_PGP +
                            " +batchmode +force check.asc -o check.txt > check.log 2>&1";
    const int rc = std::system(cmd.c_str());
    *shown = ReadFile(dir_ + "/check.log");
    *plain = ReadFile(dir_ + "/check.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  bool WaitForMainMenu() {
    for (int i = 0; i < 200; ++i) {
      const std::string s = tmux_->Capture();
      if (s.find("Wendax Menu") != std::string::npos &&
          s.find("Group Management Menu") == std::string::npos &&
          s.find("Press any key") == std::string::npos)
        return true;
      usleep(50000);
    }
    return false;
  }

  // From the main menu: the group menu, E or S, Enter on the first group; PGP's screen
  // until "Press any key", then the main menu again.
  void EncryptToFirstGroup(const std::string& item) {
    tmux_->SendText("g");
    ASSERT_TRUE(tmux_->WaitForText("Group Management Menu")) << tmux_->Capture();
    tmux_->SendText(item);
    ASSERT_TRUE(tmux_->WaitForText("Select Group")) << tmux_->Capture();
    tmux_->SendKeys({"Enter"});
    ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
    screen_ = tmux_->Capture();
    tmux_->SendKeys({"Enter"});
    ASSERT_TRUE(WaitForMainMenu()) << tmux_->Capture();
  }

  std::string dir_, message_, original_, screen_;
};

TEST_F(GroupsInTmux, CreateEncryptDecryptWithEachKeySignAndEncrypt) {
  // Create TEAM: Demo User and Sysop Joe, the first two keys of the demo keyring.
  tmux_->SendText("g");
  ASSERT_TRUE(tmux_->WaitForText("Group Management Menu")) << tmux_->Capture();
  tmux_->SendText("c");
  ASSERT_TRUE(tmux_->WaitForText("Group name")) << tmux_->Capture();
  tmux_->SendText("team");
  ASSERT_TRUE(tmux_->WaitForText("TEAM")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Choose group recipient(s) [TEAM]")) << tmux_->Capture();
  tmux_->SendText(" ");
  tmux_->SendText(" ");
  ASSERT_TRUE(tmux_->WaitForText("[2]")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  // Back in the group menu; the file holds the group with two members.
  for (int i = 0; i < 100 && ReadFile(dir_ + "/GROUPS.DAT").size() != 179; ++i) usleep(50000);
  const std::string groups = ReadFile(dir_ + "/GROUPS.DAT");
  ASSERT_EQ(groups.size(), 179u);
  EXPECT_EQ(groups.substr(130, 5), std::string("\x04TEAM", 5));
  EXPECT_EQ(groups.substr(141, 2), std::string("\x02\x00", 2));
  ASSERT_TRUE(tmux_->WaitForText("Group Management Menu")) << tmux_->Capture();
  tmux_->SendText("q");
  ASSERT_TRUE(WaitForMainMenu()) << tmux_->Capture();

  // Encrypt to the group: both can read it, each with his own secret key.
  EncryptToFirstGroup("e");
  const std::string encrypted = ReadFile(message_);
  EXPECT_NE(encrypted.find("\r\n\x01"
                           "ENC: PGP"),
            std::string::npos)
      << encrypted;
  EXPECT_NE(encrypted.find("\r\n-----BEGIN PGP MESSAGE-----\r\n"), std::string::npos);
  EXPECT_EQ(encrypted.find("plain text"), std::string::npos);
  EXPECT_NE(encrypted.find("\r\n--- GoldED 2.50\r\n * Origin: Joe's Fido Hub"), std::string::npos);
  // The demo's PGPVERSION 2.6.3 hands the members over in pgpusers.lst (the line wraps).
  EXPECT_NE(screen_.find(" -ea WENDAX.TMP -o NETMAIL.asc -@pgp"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("Key for user ID: Demo User"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("Key for user ID: Sysop Joe"), std::string::npos) << screen_;
  EXPECT_EQ(screen_.find("Key for user ID: Carol"), std::string::npos) << screen_;
  EXPECT_FALSE(std::ifstream(dir_ + "/pgpusers.lst").good());
  std::string shown, plain;
  for (const std::string& pgp_dir : {dir_ + "/pgp", dir_ + "/joe"}) {
    EXPECT_EQ(DecryptWith(pgp_dir, &shown, &plain), 0) << pgp_dir << "\n" << shown;
    EXPECT_NE(plain.find("this netmail is plain text."), std::string::npos) << pgp_dir << plain;
  }
  // Carol is not in the group: her key is no recipient (there is no secret key of hers,
  // so Joe's empty PGPPATH stands for anyone else).
  const std::string nobody = dir_ + "/nobody";
  ASSERT_EQ(std::system(("mkdir -p " + nobody).c_str()), 0);
  EXPECT_NE(DecryptWith(nobody, &shown, &plain), 0);

  // Sign and encrypt to the group: no -u, PGP signs with its default key, Demo User.
  WriteFile(message_, original_);
  EncryptToFirstGroup("s");
  EXPECT_NE(screen_.find(" -sea WENDAX.TMP -o NETMAIL.asc -@pgp"), std::string::npos) << screen_;
  EXPECT_NE(ReadFile(message_).find("-----BEGIN PGP MESSAGE-----"), std::string::npos);
  EXPECT_EQ(DecryptWith(dir_ + "/joe", &shown, &plain), 0) << shown;
  EXPECT_NE(shown.find("Good signature from user \"Demo User"), std::string::npos) << shown;
  EXPECT_NE(plain.find("this netmail is plain text."), std::string::npos) << plain;

  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

TEST_F(GroupsInTmux, ADamagedGroupFileEndsTheRunWithExitStatus6) {
  std::string bad = "Wendax Group file. Please do not edit!\x1A";  // "!" for "."
  bad.resize(130, '\0');
  WriteFile(dir_ + "/GROUPS.DAT", bad);
  tmux_->SendText("g");
  ASSERT_TRUE(tmux_->WaitForText("Group Management Menu")) << tmux_->Capture();
  tmux_->SendText("e");
  ASSERT_TRUE(tmux_->WaitForText("Error in group file!")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  EXPECT_TRUE(tmux_->WaitForText("EXIT=6")) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find("wendax: " + dir_ + "/GROUPS.DAT: damaged; it was left as it is"),
            std::string::npos)
      << tmux_->Capture();
  // No error report, and the file as it was.
  EXPECT_FALSE(std::ifstream(dir_ + "/ERR.LOG").good());
  EXPECT_EQ(ReadFile(dir_ + "/GROUPS.DAT"), bad);
  EXPECT_EQ(ReadFile(message_), original_);
}

}  // namespace
}  // namespace wx
