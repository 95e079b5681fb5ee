// Encrypting, signing and encrypting, and the key blocks of messages, from the main menu
// of the real program in a real terminal, with wendax-pgp on gpg1 on a copy of the demo
// environment: what is encrypted decrypts with each recipient's secret key, a grabbed
// key is added only after the question, and [PGPKEY] is expanded at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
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
using test::Shell;

class EncryptKeysInTmux : public test::DemoInTmux {
 protected:
  bool WaitForMenu() {
    for (int i = 0; i < 200; ++i) {
      const std::string s = tmux_->Capture();
      if (s.find("Wendax Menu") != std::string::npos &&
          s.find("Press any key") == std::string::npos && s.find("Choose ") == std::string::npos)
        return true;
      usleep(50000);
    }
    return false;
  }
  // Decrypts the armored message of `message` with wendax-pgp and the keyrings of
  // pgppath, outside Wendax; what PGP wrote and said.
  std::string DecryptWith(const std::string& pgppath, const std::string& message,
                          std::string* said = nullptr) {
    const std::string work = demo_.Dir() + "/decrypt";
    Shell("rm -rf '" + work + "' && mkdir '" + work + "'");
    const std::string text = ReadFile(message);
    const size_t begin = text.find("-----BEGIN PGP MESSAGE-----");
    const size_t end = text.find("-----END PGP MESSAGE-----");
    if (begin == std::string::npos || end == std::string::npos) return "";
    std::ofstream(work + "/IN.TMP", std::ios::binary) << text.substr(begin, end - begin + 27);
    const std::string out = Shell("cd '" + work + "' && PGPPATH='" + pgppath + "' " +
                                  WX_WENDAX_PGP + " +batchmode IN.TMP -o OUT.TXT 2>&1 </dev/null");
    if (said) *said = out;
    return ReadFile(work + "/OUT.TXT");
  }
  // Sysop Joe's side of the demo keys: the same keys, with his secret key.
  std::string JoeRing() {
    const std::string dir = demo_.Dir() + "/joe";
    const std::string desc = dir + "/keys.json";
    Shell("mkdir -p '" + dir + "' && python3 -c \"import json,sys; d=json.load(open('" +
          std::string(WX_SOURCE_DIR) +
          "/demo/keys.json')); [k.__setitem__('secret', k['name']=='joe') for k in d['keys']]; "
          "json.dump(d, open('" +
          desc + "','w'))\"");
    Shell("python3 " + std::string(WX_SOURCE_DIR) + "/tools/keygen/make_keyring.py --json '" +
          desc + "' --pubring '" + dir + "/pubring.pgp' --secring '" + dir + "/secring.pgp'");
    std::ofstream(dir + "/config.txt") << "MyName = \"Sysop Joe\"\r\n";
    return dir;
  }
  std::string GpgList(const std::string& ring) {
    Shell("mkdir -m 700 -p '" + demo_.Dir() + "/gnupg-check'");
    return Shell("gpg1 --homedir '" + demo_.Dir() +
                 "/gnupg-check' --batch --no-options --no-default-keyring --keyring '" + ring +
                 "' --list-keys 2>/dev/null");
  }
};

// Demo User is tagged already (ENCRYPTTOSELF); Sysop Joe is tagged beside him. Each of
// them reads the text back with his own secret key.
TEST_F(EncryptKeysInTmux, EncryptToTwoKeysDecryptsWithEach) {
  const std::string message = demo_.Dir() + "/NETMAIL.MSG";
  Start("NETMAIL.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendText("e");
  ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s) [")) << tmux_->Capture();
  tmux_->SendKeys({"Down"});
  tmux_->SendText(" ");
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
  const std::string ran = tmux_->Capture();
  EXPECT_NE(ran.find("-o NETMAIL.asc -@pgpus"), std::string::npos) << ran;  // the row wraps
  EXPECT_NE(ran.find("Key for user ID: Sysop Joe"), std::string::npos) << ran;
  EXPECT_NE(ran.find("Key for user ID: Demo User"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("Carol"), std::string::npos) << ran;  // not tagged, not under the bar
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  const std::string encrypted = ReadFile(message);
  EXPECT_NE(encrypted.find("\x01PID: GoldED 2.50\r\nTo: Demo User, 2:240/5\r\n \r\n\x01"
                           "ENC: PGP"),
            std::string::npos)
      << encrypted;
  EXPECT_NE(encrypted.find("\r\n-----BEGIN PGP MESSAGE-----\r\n"), std::string::npos);
  EXPECT_EQ(encrypted.find("plain text"), std::string::npos);
  EXPECT_NE(encrypted.find("\r\n--- GoldED 2.50\r\n * Origin: Joe's Fido Hub"), std::string::npos);
  EXPECT_FALSE(access((demo_.Dir() + "/pgpusers.lst").c_str(), F_OK) == 0);

  for (const std::string& pgppath : {demo_.Dir() + "/pgp", JoeRing()}) {
    std::string said;
    const std::string plain = DecryptWith(pgppath, message, &said);
    EXPECT_NE(plain.find("this netmail is plain text."), std::string::npos) << pgppath << said;
  }
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// Signed by Demo User and encrypted to him and Carol (Enter on Carol without a tag);
// decrypting from the menu shows the good signature and gives the text back.
TEST_F(EncryptKeysInTmux, SignAndEncryptDecryptsWithGoodSignature) {
  const std::string message = demo_.Dir() + "/NETMAIL.MSG";
  Start("NETMAIL.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendText("n");
  ASSERT_TRUE(tmux_->WaitForText("Choose recipient(s) [")) << tmux_->Capture();
  tmux_->SendKeys({"Down", "Down", "Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  const std::string encrypted = ReadFile(message);
  EXPECT_NE(encrypted.find("\r\n\x01"
                           "ENC: PGP"),
            std::string::npos);
  EXPECT_EQ(encrypted.find("plain text"), std::string::npos);

  tmux_->SendText("d");
  ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
  EXPECT_TRUE(tmux_->WaitForText("Good signature from user \"Demo User", 2000)) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  const std::string decrypted = ReadFile(message);
  EXPECT_NE(decrypted.find("this netmail is plain text."), std::string::npos) << decrypted;
  EXPECT_EQ(decrypted.find("ENC: PGP"), std::string::npos);
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// The quoted key of KEYBLOCK.MSG reaches PGP, which shows it and asks; "n" leaves the
// keyring byte for byte, "y" adds New Friend, whom gpg1 then lists.
TEST_F(EncryptKeysInTmux, GrabbedKeyIsAddedOnlyAfterTheQuestion) {
  const std::string ring = demo_.Dir() + "/pgp/pubring.pgp";
  const std::string before = ReadFile(ring);
  const std::string message = ReadFile(demo_.Dir() + "/KEYBLOCK.MSG");
  Start("KEYBLOCK.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  for (const std::string answer : {"n", "y"}) {
    tmux_->SendText("x");
    ASSERT_TRUE(tmux_->WaitForText("(y/N)? ", 30000)) << tmux_->Capture();
    const std::string asked = tmux_->Capture();
    EXPECT_NE(asked.find("New Friend <friend@fido.example>"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Key fingerprint =  "), std::string::npos) << asked;
    tmux_->SendText(answer);
    tmux_->SendKeys({"Enter"});
    // PGP's last words stay on the screen until a key.
    ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
    tmux_->SendText(" ");
    ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
    if (answer == "n") {
      EXPECT_EQ(ReadFile(ring), before);
      EXPECT_EQ(GpgList(ring).find("New Friend"), std::string::npos);
    }
  }
  EXPECT_NE(GpgList(ring).find("New Friend <friend@fido.example>"), std::string::npos);
  EXPECT_NE(GpgList(ring).find("Sysop Joe"), std::string::npos);
  EXPECT_EQ(ReadFile(demo_.Dir() + "/KEYBLOCK.MSG"), message);
  EXPECT_FALSE(access((demo_.Dir() + "/WENDAX.TMP").c_str(), F_OK) == 0);
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// A message without key block: the box says so and PGP does not run.
TEST_F(EncryptKeysInTmux, NoKeyBlockIsReported) {
  Start("NETMAIL.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendText("x");
  ASSERT_TRUE(tmux_->WaitForText("Error: No public keyblocks found in message!"))
      << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// [PGPKEY] in the message when Wendax starts: the browser opens on Demo User's key, and
// Enter puts his armored key with the KEYCOMMENT 2 lines in its place, which gpg1 reads.
TEST_F(EncryptKeysInTmux, KeyMacroExpandedAtStart) {
  const std::string message = demo_.Dir() + "/MACRO.MSG";
  std::ofstream(message, std::ios::binary) << "To: Joe, 2:240/1\r\n \r\nMy key:\r\n[pgpkey]\r\n"
                                              "bye\r\n--- GoldED 2.50\r\n";
  Start("MACRO.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Choose key to add [")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  const std::string text = ReadFile(message);
  EXPECT_EQ(
      text.rfind("To: Joe, 2:240/1\r\n \r\nMy key:\r\n-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n"
                 "Version: ",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\r\nComment: Key for user ID: Demo User <demo@wendax.example>\r\n"
                      "Comment: 1024-bit key, Key ID "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("-----END PGP PUBLIC KEY BLOCK-----\r\nbye\r\n--- GoldED 2.50\r\n"),
            std::string::npos)
      << text;
  const size_t begin = text.find("-----BEGIN PGP PUBLIC KEY BLOCK-----");
  std::ofstream(demo_.Dir() + "/macro.asc", std::ios::binary) << text.substr(begin);
  Shell("mkdir -m 700 -p '" + demo_.Dir() + "/gnupg-macro'");
  const std::string shown =
      Shell("gpg1 --homedir '" + demo_.Dir() + "/gnupg-macro' --batch --no-options '" +
            demo_.Dir() + "/macro.asc' 2>&1");
  EXPECT_NE(shown.find("Demo User <demo@wendax.example>"), std::string::npos) << shown;
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// The macro the user types in the external editor is expanded when the editor ends.
TEST_F(EncryptKeysInTmux, KeyMacroExpandedAfterTheEditor) {
  const std::string cfg = demo_.Dir() + "/WENDAX.CFG";
  std::string settings = ReadFile(cfg);
  const size_t editor = settings.find("\nEDITOR=") + 1;  // the whole line, whatever it names
  settings.replace(editor, settings.find_first_of("\r\n", editor) - editor,
                   "EDITOR=sed -i 's/^KEYHERE/[PGPKEY]/' !F");
  std::ofstream(cfg, std::ios::binary | std::ios::trunc) << settings;
  const std::string message = demo_.Dir() + "/EDITED.MSG";
  std::ofstream(message, std::ios::binary) << "Hello\r\nKEYHERE\r\nbye\r\n";
  Start("EDITED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendText("t");
  ASSERT_TRUE(tmux_->WaitForText("Choose key to add [", 20000)) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu()) << tmux_->Capture();
  const std::string text = ReadFile(message);
  EXPECT_EQ(text.rfind("Hello\r\n-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("-----END PGP PUBLIC KEY BLOCK-----\r\nbye\r\n"), std::string::npos) << text;
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
