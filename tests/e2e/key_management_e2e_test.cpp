// Key management in the real program on a copy of the demo, with wendax-pgp and gpg1:
// `wendax KM` as the whole run; and from the main menu's item 14 a key generated with
// typed answers, seen in the keyring viewer as gpg1 lists it (key ID, date, user ID,
// SHA-1 fingerprint), chosen as the signing user ID, used to certify a demo key of several
// user IDs, and a demo key removed and gone from the viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::After;
using test::Shell;

// gpg1's colon listing of the demo's public keyring.
struct GpgKey {
  std::string keyId, created, userId, fingerprint;
  int userIds = 0;
};
std::vector<GpgKey> Gpg1Listing(const test::DemoEnvironment& demo, const std::string& extra = "") {
  Shell("mkdir -m 700 -p '" + demo.Dir() + "/gnupg-check'");
  const std::string out = Shell(
      "gpg1 --homedir '" + demo.Dir() + "/gnupg-check' --batch --no-options " +
      "--no-default-keyring --keyring '" + demo.Dir() +
      "/pgp/pubring.pgp' --with-colons --fixed-list-mode --fingerprint " + extra + " 2>/dev/null");
  std::vector<GpgKey> keys;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, ':');) f.push_back(x);
    if (f.size() < 10) continue;
    if (f[0] == "pub") keys.push_back({f[4], f[5], "", ""});
    if (keys.empty()) continue;
    if (f[0] == "fpr" && keys.back().fingerprint.empty()) keys.back().fingerprint = f[9];
    if (f[0] == "uid" && keys.back().userIds++ == 0) keys.back().userId = f[9];
  }
  return keys;
}

std::string Date(const std::string& seconds) {
  const time_t t = static_cast<time_t>(std::stoll(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
  return buf;
}

// Answers a prompt once it shows.
void Answer(test::TmuxSession& tmux, const std::string& prompt, const std::string& text) {
  ASSERT_TRUE(tmux.WaitForText(prompt, 60000)) << prompt << "\n" << tmux.Capture();
  if (!text.empty()) tmux.SendText(text);
  tmux.SendKeys({"Enter"});
}

TEST(KeyManagementInTmux, KmIsTheWholeRun) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  test::TmuxSession tmux(demo.Command("km"));
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Wendax Menu"), std::string::npos);
  // View keyring contents: the menu does not pause, PGP's "more" waits at the listing's
  // end; a key, and the menu is back.
  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("Done...hit any key", 20000)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("matching keys found."), std::string::npos) << tmux.Capture();
  tmux.SendKeys({"Space"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 20000)) << tmux.Capture();
  // Check keyring signatures likewise.
  tmux.SendKeys({"h"});
  ASSERT_TRUE(tmux.WaitForText("Done...hit any key", 20000)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("sig!"), std::string::npos) << tmux.Capture();
  tmux.SendKeys({"q"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 20000)) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
}

TEST(KeyManagementInTmux, GenerateViewCertifyRemoveWithWendaxPgp) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  const std::vector<GpgKey> before = Gpg1Listing(demo);
  ASSERT_GE(before.size(), 2u);
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"k"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu"));

  // Generate: the key type, the user ID and an empty pass phrase, typed.
  tmux.SendKeys({"g"});
  Answer(tmux, "Choose 1, 2 or 3:", "1");
  Answer(tmux, "for your public key:", "Kim Newkey <kim@example.org>");
  Answer(tmux, "Enter pass phrase:", "");
  Answer(tmux, "pass phrase again:", "");
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 120000)) << tmux.Capture();
  std::vector<GpgKey> keys = Gpg1Listing(demo);
  ASSERT_EQ(keys.size(), before.size() + 1);
  GpgKey kim;
  for (const GpgKey& k : keys)
    if (k.userId == "Kim Newkey <kim@example.org>") kim = k;
  ASSERT_EQ(kim.fingerprint.size(), 40u);

  // The viewer of the main menu lists it as gpg1 does; its details give the fingerprint.
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("F1\u00B7Help")) << tmux.Capture();
  const std::string row = kim.keyId.substr(8) + " " + Date(kim.created) + " " + kim.userId;
  EXPECT_NE(tmux.Capture().find(row), std::string::npos) << row << "\n" << tmux.Capture();
  tmux.SendText("Kim");  // the search by user ID puts the bar on it
  usleep(300000);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Fingerprint:")) << tmux.Capture();
  const std::string details = tmux.Capture();
  EXPECT_EQ(After(details, " KeyID:       ").substr(0, 8), kim.keyId.substr(8));
  std::string shown;
  for (char c : After(details, " Fingerprint:").substr(0, 51))
    if (c != ' ') shown += c;
  EXPECT_EQ(shown, kim.fingerprint) << details;
  EXPECT_NE(details.find("2048 bits, RSA"), std::string::npos) << details;
  tmux.SendKeys({"Escape"});
  usleep(300000);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));

  // Select User-ID picks the new key from the secret keyring; Certify signs a demo key.
  tmux.SendKeys({"k"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu"));
  tmux.SendKeys({"s"});
  ASSERT_TRUE(tmux.WaitForText("Select User-ID")) << tmux.Capture();
  tmux.SendText("Kim");
  usleep(300000);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu"));
  // A demo key of several user IDs: each of them gets Kim's certification.
  GpgKey several, target;
  for (const GpgKey& k : keys) {
    if (k.userId != kim.userId && k.userIds > 1 && several.keyId.empty()) several = k;
    if (k.userId != kim.userId && k.userIds == 1 && target.keyId.empty()) target = k;
  }
  ASSERT_FALSE(several.keyId.empty());
  ASSERT_FALSE(target.keyId.empty());
  tmux.SendKeys({"c"});
  ASSERT_TRUE(tmux.WaitForText("Choose key to certify [")) << tmux.Capture();
  tmux.SendText(several.userId.substr(0, 3));
  usleep(300000);
  tmux.SendKeys({"Enter"});
  Answer(tmux, "user ID (y/N)?", "y");
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 60000)) << tmux.Capture();
  const std::string sigs = Shell("gpg1 --homedir '" + demo.Dir() +
                                 "/gnupg-check' --batch --no-options --no-default-keyring "
                                 "--keyring '" +
                                 demo.Dir() + "/pgp/pubring.pgp' --with-colons --list-sigs 0x" +
                                 several.keyId + " 2>/dev/null");
  int kimSigs = 0;
  for (size_t at = 0; (at = sigs.find("sig:::1:" + kim.keyId + ":", at)) != std::string::npos; ++at)
    ++kimSigs;
  EXPECT_EQ(kimSigs, several.userIds) << sigs;

  // View fingerprints: the listing waits for a key (Esc ends it), then the menu is back.
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitForText("Done...hit any key", 20000)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Key fingerprint =  "), std::string::npos) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 20000)) << tmux.Capture();

  // Remove the demo key just certified; the viewer no longer has it.
  tmux.SendKeys({"r"});
  ASSERT_TRUE(tmux.WaitForText("Choose key to remove [")) << tmux.Capture();
  tmux.SendText(target.userId.substr(0, 3));
  usleep(300000);
  tmux.SendKeys({"Enter"});
  Answer(tmux, "want this key removed (y/N)?", "y");
  ASSERT_TRUE(tmux.WaitForText("Key Management Menu", 60000)) << tmux.Capture();
  keys = Gpg1Listing(demo);
  EXPECT_EQ(keys.size(), before.size());
  tmux.SendKeys({"q"});
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("F1\u00B7Help")) << tmux.Capture();
  const std::string viewer = tmux.Capture();
  EXPECT_EQ(viewer.find(target.keyId.substr(8)), std::string::npos) << viewer;
  EXPECT_NE(viewer.find(kim.keyId.substr(8)), std::string::npos) << viewer;
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"q"});
  ASSERT_TRUE(tmux.WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
