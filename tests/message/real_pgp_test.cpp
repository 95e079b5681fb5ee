// The message items with a real PGP: wendax-pgp on gpg1, run on the pty in a copy of the
// demo folder (its secret key has no pass phrase). Clear-sign, check, tamper, check,
// decrypt, collar and uncollar, as a user would from the menu.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/ui_services_fixture.h"
#include "doubles/pgp_double_script.h"
#include "message/message_menu.h"
#include "message/message_fixture.h"
#include "support/pgp_environment.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

namespace fs = std::filesystem;
using testutil::DosText;
using testutil::ReadBytes;
using testutil::WriteBytes;
using test::Lines;

// Drives RunMessageItem against a real PGP process and judges it by the result, the recorded
// screen and the bytes left in the message file. The suite builds one demo folder, or notes in
// skip_ why it cannot; each test then works in a copy of its own, which is also the current
// directory and PGPPATH. Use picks the message, Run performs one item on it, and Message reads it
// back. Within a test the items build on each other: each works on the file as the step before
// left it, so their order matters.
std::string WendaxPgp() {
  return std::string(WX_BINARY_DIR) + "/tools/pgp/wendax-pgp";
}

// Cuts at each CR LF. A final CR LF adds no empty line, while a last line without one is still
// kept: "a\r\n\r\nb" gives "a", "" and "b". Since the two cases look alike afterwards, tests that
// care about every byte compare Message() itself.
Lines SplitDos(const std::string& bytes) {
  Lines lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    // When no CR LF was left, end is the size of the text, so this steps past it and the loop
    // ends.
    pos = end + 2;
  }
  return lines;
}

class RealPgpTest : public test::UiServicesFixture {
 protected:
  // Runs once for the suite. A missing tool is no failure: the reason goes into skip_, which SetUp
  // and TearDown both look at. On the two early returns demo_ stays null, which the delete in
  // TearDownTestSuite accepts.
  static void SetUpTestSuite() {
    if (std::system("command -v gpg1 >/dev/null 2>&1") != 0) {
      skip_ = "gpg1 is not installed (scripts/deps.sh installs it)";
      return;
    }
    if (::access(WendaxPgp().c_str(), X_OK) != 0) {
      skip_ = "wendax-pgp is not built";
      return;
    }
    demo_ = new test::ScopedTempDir;
    const std::string cmd = "python3 '" + std::string(WX_SOURCE_DIR) +
                            "/demo/build_demo.py' --pgp '" + WendaxPgp() + "' --out '" +
                            demo_->File("demo") + "' >/dev/null 2>&1";
    // The script's output is thrown away, so the reason carries the whole command for running it
    // by hand.
    if (std::system(cmd.c_str()) != 0) skip_ = "the demo folder could not be built: " + cmd;
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

  // The copy keeps the shared demo folder as it was built, whatever a test does to its messages or
  // key rings. Symbolic links are copied as links, not followed.
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    fs::copy(demo_->File("demo"), dir_.File("run"),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    run_ = dir_.File("run");
    env_.PgpDir = run_ + "/pgp";
    env_.MyName = ReadPgpConfig(env_.PgpFile("CONFIG.TXT")).MyName;
    old_cwd_ = fs::current_path();
    fs::current_path(run_);
    // The value is copied into a string before setenv, which may make getenv's pointer invalid.
    // The flag is kept apart from the string because a variable that was set but empty must come
    // back as empty, not vanish.
    const char* old = getenv("PGPPATH");
    if (old) old_pgppath_ = old;
    had_pgppath_ = old != nullptr;
    setenv("PGPPATH", env_.PgpDir.c_str(), 1);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no directory or variable was saved and there
    // is nothing to put back.
    if (!skip_.empty()) return;
    // The process has to leave the run folder here, since dir_ is destroyed right after with the
    // fixture.
    fs::current_path(old_cwd_);
    if (had_pgppath_)
      setenv("PGPPATH", old_pgppath_.c_str(), 1);
    else
      unsetenv("PGPPATH");
  }

  void Use(const std::string& name) { env_.MessageFile = run_ + "/" + name; }
  std::string Message() const { return ReadBytes(env_.MessageFile); }
  // Runs an item as the menu would, a key ready for each wait long after PGP has ended.
  test::RecordingScreen Run(MessageItem item, uint16_t choice, int keys) {
    for (int i = 0; i < keys; ++i) {
      // Keys are spaced ten minutes of test time apart, counted from the later of now and the last
      // key scheduled. With the clock at 5,000 and no key yet, two keys fall due at 605,000 and
      // 1,205,000 ms.
      next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + 600'000;
      term.Push(InputEvent::Key(key::Enter), next_key_ms_);
    }
    test::RecordingScreen watch(ui, env_.PgpProgram());
    result_ = OperationResult::Ok();
    result_ = RunMessageItem(item, watch, env_, settings_, search_, choice);
    // The caller's count must match the waits of the item: PGP's runs here take one key, Collar
    // and Uncollar none.
    EXPECT_EQ(term.Pending(), 0u) << "a key was left over";
    return watch;
  }

  static inline test::ScopedTempDir* demo_ = nullptr;
  // Empty means the tests can run; otherwise it is the reason shown for each skipped test.
  static inline std::string skip_;
  test::ScopedTempDir dir_;
  std::string run_;
  PgpEnvironment env_;
  Settings settings_;
  BadSignatureSearch search_;
  fs::path old_cwd_;
  std::string old_pgppath_;
  bool had_pgppath_ = false;
  OperationResult result_ = OperationResult::Ok();
  uint64_t next_key_ms_ = 0;
};

// Looks only at the last wait recorded, and is false if the item never waited for a key.
bool Shows(const test::RecordingScreen& w, const std::string& text) {
  return !w.waits.empty() && w.waits.back().find(text) != std::string::npos;
}

TEST_F(RealPgpTest, ClearSignCheckTamperDecryptCollar) {
  Use("NETMAIL.MSG");
  const Lines original = SplitDos(Message());

  test::RecordingScreen sign = Run(MessageItem::ClearSign, 3, 1);
  ASSERT_EQ(result_, OperationResult::Ok()) << sign.waits.back();
  const std::string signed_text = Message();
  // The size check below guards the fixed indexes: five header lines, the begin line at index 5,
  // and the last three lines.
  const Lines lines = SplitDos(signed_text);
  // Header, PGP's clear-signed body, trailer.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5), Lines(original.begin(), original.begin() + 5));
  EXPECT_EQ(lines[5], "-----BEGIN PGP SIGNED MESSAGE-----");
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"-----END PGP SIGNATURE-----", "--- GoldED 2.50",
                   " * Origin: Joe's Fido Hub (2:240/1)"}));
  EXPECT_NE(signed_text.find("\r\nSysop Joe (he is in your public keyring).\r\n"),
            std::string::npos);
  // PGP's output file is named after the message and must be gone once it is merged.
  EXPECT_FALSE(testutil::Exists(run_ + "/NETMAIL.asc"));

  test::RecordingScreen good = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(good, "Good signature from user \"Demo User")) << good.waits.back();
  EXPECT_EQ(Message(), signed_text);

  // Collared, checked (and collared again), uncollared: back to the signed text.
  Run(MessageItem::Collar, 15, 0);
  EXPECT_EQ(result_, OperationResult::Ok());
  const std::string collared = Message();
  EXPECT_NE(collared.find("\r\n>PGP-Collar<\r\n"), std::string::npos);
  // No armor line may remain in a collared message, so the check that follows has to restore the
  // block for PGP first.
  EXPECT_EQ(collared.find("-----BEGIN PGP"), std::string::npos);
  test::RecordingScreen collared_check = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(collared_check, "Good signature from user \"Demo User"));
  EXPECT_EQ(Message(), collared);
  Run(MessageItem::Uncollar, 16, 0);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_EQ(Message(), signed_text);

  // One word changed: the check fails and the message stays as it is.
  std::string tampered = signed_text;
  const size_t word = tampered.find("plain text");
  ASSERT_NE(word, std::string::npos);
  // Replaces just the five letters of "plain", so the text keeps its length and line breaks and
  // only the signed content differs.
  tampered.replace(word, 5, "PLAIN");
  WriteBytes(env_.MessageFile, tampered);
  test::RecordingScreen bad = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::PgpExit(30));
  EXPECT_TRUE(Shows(bad, "Bad signature from user \"Demo User")) << bad.waits.back();
  EXPECT_EQ(Message(), tampered);

  // Decrypting takes the signature off and puts PGP's warning on top.
  test::RecordingScreen decrypt = Run(MessageItem::Decrypt, 8, 1);
  // The same bad signature gave PgpExit(30) when checked, but is Ok here: the warning now stands
  // in the message itself.
  EXPECT_EQ(result_, OperationResult::Ok());
  const Lines after = SplitDos(Message());
  ASSERT_GE(after.size(), 6u);
  EXPECT_EQ(after[0], "*** Wendax WARNING ***");
  // Searching backwards from position 0 can match only at the start, so this asks whether the line
  // begins with the phrase.
  EXPECT_EQ(after[1].rfind("Bad signature from user \"Demo User", 0), 0u) << after[1];
  EXPECT_EQ(after[3], "");
  // The four warning lines are taken from the result, as the one at index 2 is not fixed here;
  // what follows must equal the original message.
  Lines want(after.begin(), after.begin() + 4);
  want.insert(want.end(), original.begin(), original.end());
  // Four warning lines come first, so the original's line at index 7, the tampered one, is now at
  // index 11.
  want[4 + 7] = "this netmail is PLAIN text. Sign it, clear-sign it, or encrypt it to";
  EXPECT_EQ(after, want);
  EXPECT_TRUE(decrypt.boxes.empty());
}

TEST_F(RealPgpTest, DecryptTheEncryptedDemoMessage) {
  Use("ENCRYPTED.MSG");
  test::RecordingScreen decrypt = Run(MessageItem::Decrypt, 8, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(decrypt, "Good signature from user \"Sysop Joe")) << decrypt.waits.back();
  // The full list is compared, so an armor line left behind or a lost header or trailer line would
  // fail.
  EXPECT_EQ(SplitDos(Message()),
            (Lines{"\x01MSGID: 2:240/1 5f3a1c33", "To: Demo User, 2:240/5", " ", "Hello Demo,", "",
                   "only your secret key opens this one. It is signed by Joe as well, so",
                   "decrypting it also checks his signature.", "", "Joe", "--- GoldED 2.50",
                   " * Origin: Joe's Fido Hub (2:240/1)"}));
}

// Signed in armor, then "decrypted" back: the message is what it was before, byte for byte.
TEST_F(RealPgpTest, SignAndBackAgain) {
  Use("ECHO.MSG");
  const std::string original = Message();
  Run(MessageItem::Sign, 2, 1);
  ASSERT_EQ(result_, OperationResult::Ok());
  EXPECT_NE(Message().find("\r\n-----BEGIN PGP MESSAGE-----\r\n"), std::string::npos);
  Run(MessageItem::Decrypt, 8, 1);
  // Compares raw bytes, because SplitDos would hide a lost CR LF at the end.
  EXPECT_EQ(Message(), original);
}

// Clear-sign & Collar in one go, with the tagline inside the signed text.
TEST_F(RealPgpTest, ClearSignAndCollarChecksGood) {
  Use("ECHO.MSG");
  Run(MessageItem::ClearSignAndCollar, 4, 1);
  ASSERT_EQ(result_, OperationResult::Ok());
  const std::string collared = Message();
  EXPECT_NE(collared.find("\r\n>PGP-Collar<\r\n"), std::string::npos);
  EXPECT_NE(collared.find("\r\n\x01PGP Version: "), std::string::npos);
  test::RecordingScreen check = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  // A good verdict shows that the collar kept everything PGP needs to verify the text.
  EXPECT_TRUE(Shows(check, "Good signature from user \"Demo User"));
  EXPECT_EQ(Message(), collared);
}

// Tells a file replaced by rename from one left alone, even when the bytes are equal. Gives 0 if
// the file cannot be examined.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A paragraph of 1,000 characters on one line reaches PGP whole: the clear signature
// over it checks good, and taking the signature off gives the line back whole.
TEST_F(RealPgpTest, AThousandCharacterLineSignsAndChecksGood) {
  Use("LONG.MSG");
  std::string paragraph;
  while (paragraph.size() < 1000) paragraph += "word" + std::to_string(paragraph.size()) + " ";
  // The loop goes from 999 to 1,007 characters with "word999 "; the cut to 1,000 leaves its "w",
  // so the line does not end in a blank.
  paragraph.resize(1000);
  const Lines original = {"\x01MSGID: 2:240/5 1", "To: Sysop Joe, 2:240/1", " ", paragraph, "",
                          "--- GoldED 2.50",      " * Origin: o (2:240/5)"};
  WriteBytes(env_.MessageFile, DosText(original));
  test::RecordingScreen sign = Run(MessageItem::ClearSign, 3, 1);
  ASSERT_EQ(result_, OperationResult::Ok()) << sign.waits.back();
  const std::string signed_text = Message();
  // Finding the paragraph between two line ends shows it was not wrapped on its way through PGP.
  EXPECT_NE(signed_text.find("\r\n" + paragraph + "\r\n"), std::string::npos);
  test::RecordingScreen check = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(check, "Good signature from user \"Demo User")) << check.waits.back();
  EXPECT_EQ(Message(), signed_text);
  test::RecordingScreen decrypt = Run(MessageItem::Decrypt, 8, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(decrypt.boxes.empty());
  EXPECT_EQ(SplitDos(Message()), original);
}

// FidoNet's own line end, CR alone: the body is found, signed, checked and collared, and
// the message keeps its CR line ends. Checking the collared message never rewrites it.
TEST_F(RealPgpTest, ACrOnlyNetmailSignsChecksAndCollars) {
  Use("NETMAIL.MSG");
  std::string cr_only;
  // SplitDos takes off the CR LF and each line gets a CR alone, the last one too.
  for (const std::string& line : SplitDos(Message())) cr_only += line + "\r";
  WriteBytes(env_.MessageFile, cr_only);

  test::RecordingScreen sign = Run(MessageItem::ClearSign, 3, 1);
  ASSERT_EQ(result_, OperationResult::Ok()) << sign.waits.back();
  const std::string signed_text = Message();
  // SplitDos would see this text as a single line, so the checks search the raw bytes with a CR on
  // either side.
  EXPECT_NE(signed_text.find("\r-----BEGIN PGP SIGNED MESSAGE-----\r"), std::string::npos);
  EXPECT_NE(signed_text.find("\rSysop Joe (he is in your public keyring).\r"), std::string::npos);
  EXPECT_EQ(signed_text.find('\n'), std::string::npos) << "the CR line ends were kept";

  test::RecordingScreen good = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(good, "Good signature from user \"Demo User")) << good.waits.back();

  Run(MessageItem::Collar, 15, 0);
  EXPECT_EQ(result_, OperationResult::Ok());
  const std::string collared = Message();
  EXPECT_NE(collared.find("\r>PGP-Collar<\r"), std::string::npos);
  EXPECT_EQ(collared.find('\n'), std::string::npos);
  // Equal bytes are not proof enough: uncollaring and collaring again would give the same text in
  // a new file, which the inode number reveals.
  const ino_t before = Inode(env_.MessageFile);
  test::RecordingScreen collared_check = Run(MessageItem::CheckSignature, 7, 1);
  EXPECT_EQ(result_, OperationResult::Ok());
  EXPECT_TRUE(Shows(collared_check, "Good signature from user \"Demo User"))
      << collared_check.waits.back();
  EXPECT_EQ(Message(), collared);
  EXPECT_EQ(Inode(env_.MessageFile), before) << "the check rewrote the message";
}

}  // namespace
}  // namespace wx
