// The message items of the real program in a real terminal on the keys of today: Demo
// Modern's Ed25519/Cv25519 key in a GnuPG 2 home made for the test, wendax-pgp running gpg
// on it. What Wendax makes verifies with gpg alone and with sq; what gpg made is read by
// Wendax; header, kludges and trailer survive each time; the pass phrase is asked on
// PGP's screen once, and then the agent has it.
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

const char Pass[] = "modern demo";
const char Header[] =
    "\x01INTL 2:240/7 2:240/2\r\n\x01MSGID: 2:240/2 6a01c3e2\r\n\x01PID: GoldED+ 1.1.5\r\n"
    "To: Demo Modern, 2:240/7\r\n \r\n";
const char Trailer[] = "\r\n--- GoldED+ 1.1.5\r\n * Origin: Jane's Modern Point (2:240/2)\r\n";

class ModernKeysInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (Shell("command -v gpg && command -v sq").find("/sq") == std::string::npos)
      GTEST_SKIP() << "gpg or sq is not installed";
    ASSERT_TRUE(demo_.Ok());
    home_ = demo_.Dir() + "/gnupg";
    Shell(Gpg("--export -o '" + demo_.Dir() + "/modern.pgp' Demo 2>/dev/null"));
    Shell(Gpg("--export -o '" + demo_.Dir() + "/jane.pgp' Jane 2>/dev/null"));
  }
  void Start(const std::string& message) {
    tmux_ = std::make_unique<test::TmuxSession>(demo_.Command(message + " FORCEMENU", "modern"));
    ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  }
  std::string Gpg(const std::string& args) const {
    return "LC_ALL=C gpg --homedir '" + home_ + "' --batch --no-tty --trust-model always " + args;
  }
  bool WaitForMenu() {
    for (int i = 0; i < 200; ++i) {
      const std::string s = tmux_->Capture();
      if (s.find("Wendax Menu") != std::string::npos &&
          s.find("Press any key") == std::string::npos &&
          s.find("Press a key") == std::string::npos && s.find("pass phrase") == std::string::npos)
        return true;
      usleep(50000);
    }
    return false;
  }
  // Picks an item by its hotkey; types the pass phrase when PGP's screen asks for it;
  // returns PGP's screen at "Press any key", then goes back to the menu.
  std::string Item(const std::string& key, bool* asked = nullptr) {
    tmux_->SendText(key);
    return RunToMenu(asked, key);
  }
  // PGP's screen, once it is shown: the pass phrase typed when asked; its screen at
  // "Press any key"; then the menu. what names the step in a failure.
  std::string RunToMenu(bool* asked = nullptr, const std::string& what = "") {
    bool typed = false, accepted = false;
    std::string screen;
    for (int i = 0; i < 600; ++i) {
      screen = tmux_->Capture();
      // A key certified by no one (Rsa Reader's): PGP warns and asks before it uses it.
      if (!accepted && screen.find("Are you sure you want to use this public key (y/N)?") !=
                           std::string::npos) {
        EXPECT_NE(screen.find("WARNING:  Because this public key is not certified"),
                  std::string::npos)
            << screen;
        tmux_->SendText("y");
        tmux_->SendKeys({"Enter"});
        accepted = true;
      }
      if (!typed && screen.find("Enter pass phrase:") != std::string::npos) {
        tmux_->SendText(Pass);
        tmux_->SendKeys({"Enter"});
        typed = true;
      }
      if (screen.find("Press any key") != std::string::npos) break;
      usleep(50000);
    }
    if (asked) *asked = typed;
    EXPECT_NE(screen.find("Press any key"), std::string::npos) << what << "\n" << screen;
    tmux_->SendKeys({"Enter"});
    EXPECT_TRUE(WaitForMenu()) << what << "\n" << tmux_->Capture();
    return screen;
  }
  // The armored part of a message, between its BEGIN line and its END line.
  std::string Armored(const std::string& text, const std::string& kind) {
    const size_t begin = text.find("-----BEGIN PGP " + kind + "-----");
    const std::string end_line =
        "-----END PGP " + std::string(kind == "SIGNED MESSAGE" ? "SIGNATURE" : kind) + "-----";
    const size_t end = text.find(end_line);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return text.substr(begin, end + end_line.size() - begin) + "\r\n";
  }
  // gpg's and sq's verdicts on the armored part of the message.
  void ExpectBothVerify(const std::string& armored, const std::string& name) {
    const std::string file = demo_.Dir() + "/" + name;
    std::ofstream(file, std::ios::binary) << armored;
    int status = -1;
    const std::string gpg_said =
        Shell(Gpg("--status-fd 1 -o /dev/null --decrypt '" + file + "' 2>/dev/null"), &status);
    EXPECT_NE(gpg_said.find("[GNUPG:] GOODSIG"), std::string::npos) << name << gpg_said;
    const std::string sq_said = Shell(
        "sq verify --signer-cert '" + demo_.Dir() + "/modern.pgp' '" + file + "' 2>&1 >/dev/null",
        &status);
    EXPECT_EQ(status, 0) << name << sq_said;
  }

  test::DemoEnvironment demo_{true};
  std::string home_;
  std::unique_ptr<test::TmuxSession> tmux_;
};

TEST_F(ModernKeysInTmux, SignClearSignCollarCheckUncollarWithTheAgentsCache) {
  const std::string message = demo_.Dir() + "/MODERN.MSG";
  const std::string original = ReadFile(message);
  Start("MODERN.MSG");

  bool asked = false;
  Item("s", &asked);
  EXPECT_TRUE(asked);
  const std::string signed_msg = ReadFile(message);
  EXPECT_EQ(signed_msg.rfind(Header, 0), 0u) << signed_msg;
  EXPECT_NE(signed_msg.find(Trailer), std::string::npos) << signed_msg;
  ExpectBothVerify(Armored(signed_msg, "MESSAGE"), "signed.asc");
  std::string said = Item("h");
  EXPECT_NE(said.find("Good signature from user \"Demo Modern"), std::string::npos) << said;

  // Within the agent's cache time the next signature asks nothing.
  std::ofstream(message, std::ios::binary | std::ios::trunc) << original;
  said = Item("c", &asked);
  EXPECT_FALSE(asked) << said;
  const std::string clear = ReadFile(message);
  EXPECT_EQ(clear.rfind(Header, 0), 0u) << clear;
  EXPECT_NE(clear.find(Trailer), std::string::npos) << clear;
  EXPECT_NE(clear.find("\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n"), std::string::npos);
  ExpectBothVerify(Armored(clear, "SIGNED MESSAGE"), "clear.asc");

  tmux_->SendText("o");
  for (int i = 0; i < 200 && ReadFile(message) == clear; ++i) usleep(25000);
  ASSERT_TRUE(WaitForMenu());
  const std::string collared = ReadFile(message);
  EXPECT_NE(collared.find("\r\n>PGP-Collar<\r\n"), std::string::npos) << collared;
  said = Item("h");
  EXPECT_NE(said.find("Good signature from user \"Demo Modern"), std::string::npos) << said;
  tmux_->SendText("u");
  for (int i = 0; i < 200 && ReadFile(message) == collared; ++i) usleep(25000);
  ASSERT_TRUE(WaitForMenu());
  EXPECT_EQ(ReadFile(message), clear);

  // ClearSign & Collar in one step, checked once more.
  std::ofstream(message, std::ios::binary | std::ios::trunc) << original;
  Item("l", &asked);
  EXPECT_FALSE(asked);
  const std::string both = ReadFile(message);
  EXPECT_NE(both.find("\r\n>PGP-Collar<\r\n"), std::string::npos) << both;
  EXPECT_EQ(both.rfind(Header, 0), 0u) << both;
  said = Item("h");
  EXPECT_NE(said.find("Good signature from user \"Demo Modern"), std::string::npos) << said;

  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// MODERNEN.MSG was signed by Sysop Jane and encrypted to Demo Modern by gpg itself.
TEST_F(ModernKeysInTmux, DecryptWhatGpgMade) {
  const std::string message = demo_.Dir() + "/MODERNEN.MSG";
  Start("MODERNEN.MSG");
  bool asked = false;
  const std::string said = Item("d", &asked);
  EXPECT_TRUE(asked);
  EXPECT_NE(said.find("Good signature from user \"Sysop Jane"), std::string::npos) << said;
  const std::string plain = ReadFile(message);
  EXPECT_EQ(plain.rfind(Header, 0), 0u) << plain;
  EXPECT_NE(plain.find("your key is an Ed25519 one"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("-----BEGIN PGP"), std::string::npos) << plain;
  EXPECT_NE(plain.find(Trailer), std::string::npos) << plain;
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// Encrypt and Sign & Encrypt to an RSA 3072 key of another GnuPG 2 home (no pass phrase,
// so sq can take its secret key), picked in the recipient list beside Demo Modern's own
// key (ENCRYPTTOSELF).
class ModernEncryptInTmux : public ModernKeysInTmux {
 protected:
  void SetUp() override {
    ModernKeysInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    other_ = demo_.Dir() + "/other";
    const std::string gpg = "LC_ALL=C gpg --homedir '" + other_ +
                            "' --batch --no-tty --pinentry-mode loopback --passphrase '' ";
    Shell("mkdir -m 700 '" + other_ + "' && " + gpg +
          "--quick-gen-key 'Rsa Reader <rsa@example.org>' rsa3072 default never 2>/dev/null");
    const std::string fpr = Shell(
        gpg + "--with-colons --list-keys Rsa 2>/dev/null | awk -F: '/^fpr/ {print $10; exit}'");
    Shell(gpg + "--quick-add-key " + fpr.substr(0, 40) + " rsa3072 encr never 2>/dev/null");
    Shell(gpg + "--export -o '" + demo_.Dir() + "/rsa.pgp' Rsa 2>/dev/null");
    Shell(gpg + "--export-secret-keys -o '" + demo_.Dir() + "/rsa.key' Rsa 2>/dev/null");
    Shell(gpg + "--import '" + demo_.Dir() + "/modern.pgp' 2>/dev/null");
    Shell(Gpg("--import '" + demo_.Dir() + "/rsa.pgp' 2>/dev/null"));
  }
  void TearDown() override {
    if (!other_.empty()) Shell("gpgconf --homedir '" + other_ + "' --kill all");
  }
  // Tags the RSA key in the recipient list and takes the list; false when the list shows
  // no keys (keyring screens that cannot read a keybox).
  bool PickRsaReader(const std::string& key) {
    tmux_->SendText(key);
    EXPECT_TRUE(tmux_->WaitForText("Choose recipient(s) [")) << tmux_->Capture();
    usleep(300000);
    if (tmux_->Capture().find("NO KEYS FOUND") != std::string::npos) return false;
    EXPECT_TRUE(tmux_->WaitForText("Rsa Reader")) << tmux_->Capture();
    tmux_->SendText("Rsa");  // the search field goes to the first match
    usleep(300000);
    tmux_->SendText(" ");
    tmux_->SendKeys({"Enter"});
    return true;
  }
  std::string SqDecrypt(const std::string& armored, const std::string& extra, int* status) {
    const std::string file = demo_.Dir() + "/sq-in.asc";
    std::ofstream(file, std::ios::binary) << armored;
    return Shell("sq decrypt --recipient-key '" + demo_.Dir() + "/rsa.key' " + extra + " '" + file +
                     "' 2>/dev/null",
                 status);
  }

  std::string other_;
};

TEST_F(ModernEncryptInTmux, EncryptAndSignEncryptReadByGpgSqAndWendax) {
  const std::string message = demo_.Dir() + "/MODERN.MSG";
  const std::string original = ReadFile(message);
  Start("MODERN.MSG");
  if (!PickRsaReader("e")) GTEST_SKIP() << "the recipient list does not read keyboxes yet";
  std::string said = RunToMenu();
  const std::string encrypted = ReadFile(message);
  // gpg writes no Version line: the kludge names no version.
  EXPECT_EQ(encrypted.rfind(std::string(Header) + "\x01"
                                                   "ENC: PGP\r\n-----BEGIN PGP MESSAGE-----\r\n",
                            0),
            0u)
      << encrypted;
  EXPECT_NE(encrypted.find(Trailer), std::string::npos) << encrypted;
  EXPECT_EQ(encrypted.find("Ed25519 one"), std::string::npos);
  int status = -1;
  std::string plain = SqDecrypt(Armored(encrypted, "MESSAGE"), "", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(plain.find("your key is an Ed25519 one"), std::string::npos) << plain;
  said = Item("d");  // Demo Modern's own key is a recipient too
  EXPECT_NE(ReadFile(message).find("your key is an Ed25519 one"), std::string::npos) << said;

  std::ofstream(message, std::ios::binary | std::ios::trunc) << original;
  ASSERT_TRUE(PickRsaReader("n"));
  RunToMenu();
  const std::string sealed = ReadFile(message);
  EXPECT_EQ(sealed.rfind(std::string(Header) + "\x01"
                                                "ENC: PGP\r\n",
                         0),
            0u)
      << sealed;
  EXPECT_NE(sealed.find(Trailer), std::string::npos) << sealed;
  plain = SqDecrypt(Armored(sealed, "MESSAGE"), "--signer-cert '" + demo_.Dir() + "/modern.pgp'",
                    &status);
  EXPECT_EQ(status, 0);  // decrypted, and the signature is good
  EXPECT_NE(plain.find("your key is an Ed25519 one"), std::string::npos) << plain;
  const std::string file = demo_.Dir() + "/gpg-in.asc";
  std::ofstream(file, std::ios::binary) << Armored(sealed, "MESSAGE");
  const std::string gpg_said =
      Shell("LC_ALL=C gpg --homedir '" + other_ +
            "' --batch --no-tty --trust-model always --status-fd 1 -o /dev/null --decrypt '" +
            file + "' 2>/dev/null");
  EXPECT_NE(gpg_said.find("[GNUPG:] GOODSIG"), std::string::npos) << gpg_said;
  said = Item("d");
  EXPECT_NE(said.find("Good signature from user \"Demo Modern"), std::string::npos) << said;
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

// Key management as the whole run on the GnuPG 2 home: a new Ed25519 key with its
// Cv25519 subkey made from the menu (a key of today: the demo's PGP 2.x keyring beside
// the keybox makes PGP ask which kind first), then listed with its fingerprint.
TEST_F(ModernKeysInTmux, KeyManagementGeneratesAnEd25519KeyAndShowsItsFingerprint) {
  tmux_ = std::make_unique<test::TmuxSession>(demo_.Command("km", "modern"));
  ASSERT_TRUE(tmux_->WaitForText("Key Management Menu")) << tmux_->Capture();
  tmux_->SendKeys({"g"});
  for (const auto& [prompt, answer] :
       {std::pair<std::string, std::string>{"Choose 1 or 2:", "1"},
        {"Choose 1, 2 or 3:", "1"},
        {"for your public key:", "Kim Today <kim@example.org>"},
        {"Enter pass phrase:", "kim pass"},
        {"pass phrase again:", "kim pass"}}) {
    ASSERT_TRUE(tmux_->WaitForText(prompt, 20000)) << prompt << "\n" << tmux_->Capture();
    tmux_->SendText(answer);
    tmux_->SendKeys({"Enter"});
  }
  // gpg-agent starts and makes the key (seconds on a machine busy with other tests); PGP's
  // last words may stand only a moment before the menu comes back, so what proves the
  // key is gpg's own listing below. PGP's screen may wait for a key; an Enter on the menu
  // would start Generate again.
  for (int i = 0; i < 900; ++i) {
    const std::string screen = tmux_->Capture();
    if (screen.find("Key Management Menu") != std::string::npos) break;
    if (screen.find("Press any key") != std::string::npos) tmux_->SendKeys({"Enter"});
    usleep(100000);
  }
  ASSERT_TRUE(tmux_->WaitForText("Key Management Menu", 20000)) << tmux_->Capture();
  const std::string listing = Shell(Gpg("--with-colons --list-keys Kim 2>/dev/null"));
  EXPECT_NE(listing.find(":ed25519:"), std::string::npos) << listing;
  EXPECT_NE(listing.find(":cv25519:"), std::string::npos) << listing;
  const size_t fpr_at = listing.find("\nfpr:::::::::");
  ASSERT_NE(fpr_at, std::string::npos) << listing;
  const std::string fpr = listing.substr(fpr_at + 13, 40);
  tmux_->SendKeys({"f"});
  ASSERT_TRUE(tmux_->WaitForText("Done...hit any key", 20000)) << tmux_->Capture();
  const std::string shown = tmux_->Capture();
  EXPECT_NE(shown.find("Kim Today <kim@example.org>"), std::string::npos) << shown;
  EXPECT_NE(shown.find(fpr.substr(0, 4) + " " + fpr.substr(4, 4)), std::string::npos) << shown;
  tmux_->SendKeys({"Space"});
  ASSERT_TRUE(tmux_->WaitForText("Key Management Menu", 20000)) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0")) << tmux_->Capture();
}

}  // namespace
}  // namespace wx
