// The signature at a glance: the check's line read into a verdict and put in words; the
// background check run on the PGP test double (what it is handed, the block file's rules,
// a PGP program that does not answer for the check); and on wendax-pgp with the demo's
// PGP 2.x ring, a clear-signed message collared and not.
#include "message/signature_glance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "doubles/pgp_double_script.h"
#include "message/collar.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "testutil/full_disk.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using State = SignatureVerdict::State;
using testutil::ReadBytes;
using testutil::WriteBytes;

constexpr char Id[] = "0123456789ABCDEF";

TEST(SignatureVerdictTest, TheLineInWords) {
  struct Case {
    std::string line;
    State state;
    std::string words;  // at 37 characters, the start screen's room
  };
  const std::string joe = std::string(" u Joe Sysop <2:999/5>");
  const Case cases[] = {
      {"SIGSTATUS GOODSIG " + std::string(Id) + joe, State::Good,
       "Good signature: Joe Sysop <2:999/5>"},
      {"SIGSTATUS GOODSIG " + std::string(Id) + " f Joe\r", State::Good, "Good signature: Joe"},
      // Not valid: the name is cut so that the words after it stay.
      {"SIGSTATUS GOODSIG " + std::string(Id) + " - Joe Sysop <2:999/5>", State::Good,
       "Good signature: Joe S (not certified)"},
      {"SIGSTATUS EXPKEYSIG " + std::string(Id) + " e Joe", State::ExpiredKey,
       "Good signature: Joe (key expired)"},
      {"SIGSTATUS REVKEYSIG " + std::string(Id) + " r Joe Sysop <joe@fido.example>",
       State::RevokedKey, "Good signature: Joe Sys (key revoked)"},
      {"SIGSTATUS BAD " + std::string(Id) + joe, State::Bad, "BAD signature"},
      {"SIGSTATUS NOKEY " + std::string(Id) + " - ", State::NoKey,
       "Signed by unknown key 0x89ABCDEF"},
      {"SIGSTATUS NONE - - ", State::None, ""},
      {"SIGSTATUS UNCHECKED - - ", State::Unchecked, "Signature not checked"},
      // Whatever cannot be read is never good.
      {"SIGSTATUS GOODSIG - u Joe", State::Unchecked, "Signature not checked"},
      {"SIGSTATUS GOODSIG 0123 u Joe", State::Unchecked, "Signature not checked"},
      {"SIGSTATUS NOKEY - - ", State::Unchecked, "Signature not checked"},
      {"SIGSTATUS GREAT " + std::string(Id) + joe, State::Unchecked, "Signature not checked"},
      {"Good signature from user \"Joe\"", State::Unchecked, "Signature not checked"},
      {"", State::Unchecked, "Signature not checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SignatureVerdict v = ParseSignatureVerdict(c.line);
    EXPECT_EQ(v.What, c.state);
    EXPECT_EQ(Utf8(SignatureWords(v, 37)), c.words);
    EXPECT_LE(TextCells(SignatureWords(v, 12)), 12);
  }
}

TEST(SignatureVerdictTest, UserIdsComeUnescapedInTheirOwnCharacters) {
  const auto uid = [](const std::string& field) {
    return ParseSignatureVerdict("SIGSTATUS GOODSIG " + std::string(Id) + " u " + field).UserId;
  };
  EXPECT_EQ(uid("J%25rg 100%25"), U"J%rg 100%");
  EXPECT_EQ(uid("Mallory %1B[31mRED"), U"Mallory ?[31mRED");  // no escape reaches the screen
  EXPECT_EQ(uid("Mallory \xC2\x9B" "31mRED"), U"Mallory ?31mRED");  // nor a C1 one
  EXPECT_EQ(uid("J\xC3\xB6rg \xE2\x82\xAC"), U"J\u00F6rg \u20AC");  // UTF-8: its own characters
  EXPECT_EQ(uid("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE5\xB1\xB1\xE7\x94\xB0"), U"\u0418\u0432\u0430\u043D \u5C71\u7530");
  EXPECT_EQ(uid("J\x94rg"), U"J\u00F6rg");  // a PGP 2.x user ID in the DOS code page (0x94 is ö)
  EXPECT_EQ(uid("broken %4"), U"broken %4");
  // A double-width name is cut between characters, within the room.
  SignatureVerdict wide = ParseSignatureVerdict("SIGSTATUS GOODSIG " + std::string(Id) +
                                                " u \xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E");
  EXPECT_EQ(SignatureWords(wide, 37), U"Good signature: \u5C71\u7530\u592A\u90CE");
  EXPECT_EQ(SignatureWords(wide, 21), U"Good signature: \u5C71\u7530");  // 20 cells: no half

}

class SignatureGlanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.PgpDir = pgp_.Path();
    env_.WorkDir = work_.Path();
    ASSERT_EQ(::symlink(test::PgpDoublePath().c_str(), pgp_.File("pgp").c_str()), 0);
    message_ = work_.File("MSG.MSG");
  }
  // The double answers the question, then prints the check's line.
  void Answers(const std::string& line) {
    script_.Reset();
    script_.AnswersSignatureStatus().Print(std::string(SignatureFormat) + "\n").Exit(0).NextRun();
    script_.LogTty().Print(line + "\n").Exit(0);
  }
  bool WaitForVerdict() {
    for (int i = 0; i < 100 && glance_.Fd() >= 0; ++i) {
      pollfd p{glance_.Fd(), POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      if (glance_.Take()) return true;
    }
    return false;
  }
  std::string BlockPath() const {
    return work_.File("WXSIG" + std::to_string(::getpid()) + ".TMP");
  }

  testutil::TempDir pgp_, work_, scriptDir_;
  test::PgpDoubleScript script_{scriptDir_.Path()};
  PgpEnvironment env_;
  Settings settings_;
  SignatureGlance glance_{env_, settings_};
  std::string message_;
};

const std::string ClearSigned =
    "To: Joe\r\n\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nHello\r\n"
    "-----BEGIN PGP SIGNATURE-----\r\n\r\niQBV\r\n=abcd\r\n-----END PGP SIGNATURE-----\r\n"
    "--- GoldED\r\n";
const std::string Block =
    "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nHello\r\n"
    "-----BEGIN PGP SIGNATURE-----\r\n\r\niQBV\r\n=abcd\r\n-----END PGP SIGNATURE-----\r\n";

TEST_F(SignatureGlanceTest, HandsTheBlockCheckWouldTakeAndReadsTheVerdict) {
  settings_.PgpOptions = " +verbose=0 ";
  for (const bool collared : {false, true}) {
    SCOPED_TRACE(collared ? "collared" : "clear-signed");
    WriteBytes(message_, ClearSigned);
    if (collared) {
      ASSERT_EQ(Collar(message_).Code, 0);
    }
    const std::string stored = ReadBytes(message_);
    Answers("SIGSTATUS GOODSIG " + std::string(Id) + " u Joe Sysop");
    ASSERT_TRUE(glance_.Start(message_));
    // The block's file is the run's own, and only its owner can read it.
    struct stat st {};
    ASSERT_EQ(::lstat(BlockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WaitForVerdict());
    ASSERT_TRUE(glance_.Verdict());
    EXPECT_EQ(Utf8(SignatureWords(*glance_.Verdict(), 37)), "Good signature: Joe Sysop");
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{pgp_.File("pgp"), "--signature-status"}));
    EXPECT_EQ(runs[1].args, (std::vector<std::string>{pgp_.File("pgp"), "--signature-status",
                                                      "+verbose=0", BlockPath()}));
    ASSERT_EQ(runs[1].files.size(), 1u);
    EXPECT_EQ(runs[1].files[0].second, Block);  // a collared one uncollared on the way
    EXPECT_EQ(runs[1].tty, "none");             // it never sees the terminal
    EXPECT_FALSE(std::filesystem::exists(BlockPath()));
    EXPECT_EQ(ReadBytes(message_), stored);  // the message itself is never rewritten
    EXPECT_FALSE(glance_.MessageChanged());
    WriteBytes(message_, stored + "more\r\n");
    EXPECT_TRUE(glance_.MessageChanged());
  }
}

TEST_F(SignatureGlanceTest, AnotherPgpProgramIsNeverAskedToCheck) {
  WriteBytes(message_, ClearSigned);
  for (const std::string& answer : {std::string("Pretty Good Privacy(tm) 2.6.3i\n"),
                                    std::string(SignatureFormat) + "x\n", std::string()}) {
    script_.Reset();
    script_.AnswersSignatureStatus().Print(answer).Exit(answer.empty() ? 1 : 0);
    ASSERT_TRUE(glance_.Start(message_));
    EXPECT_FALSE(WaitForVerdict());
    EXPECT_FALSE(glance_.Verdict());
    EXPECT_EQ(glance_.Fd(), -1);
    EXPECT_EQ(script_.Runs().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(BlockPath()));
  }
}

// The double of the other tests is PGP 2.6 unless told otherwise: an operation's script
// (which writes PGP's output) never runs for the check that starts with every message.
TEST_F(SignatureGlanceTest, AnOperationsScriptNeverRunsForTheCheck) {
  WriteBytes(message_, ClearSigned);
  script_.Reset();
  script_.Output(work_.File("MSG.asc"), "plain text").Exit(0);
  ASSERT_TRUE(glance_.Start(message_));
  EXPECT_FALSE(WaitForVerdict());
  EXPECT_FALSE(glance_.Verdict());
  EXPECT_TRUE(script_.Runs().empty());
  EXPECT_FALSE(std::filesystem::exists(work_.File("MSG.asc")));
}

TEST_F(SignatureGlanceTest, ACheckThatSaysNothingReadableIsNotChecked) {
  WriteBytes(message_, ClearSigned);
  for (const std::string& line : {std::string("Good signature"), std::string()}) {
    Answers(line);
    ASSERT_TRUE(glance_.Start(message_));
    ASSERT_TRUE(WaitForVerdict());
    EXPECT_EQ(Utf8(SignatureWords(*glance_.Verdict(), 37)), "Signature not checked");
  }
}

TEST_F(SignatureGlanceTest, NothingToCheckStartsNothing) {
  Answers("SIGSTATUS GOODSIG " + std::string(Id) + " u Joe");
  // No signed block, or only a quoted one.
  WriteBytes(message_, "To: Joe\r\n\r\nHello\r\n");
  EXPECT_FALSE(glance_.Start(message_));
  WriteBytes(message_, " JS> -----BEGIN PGP SIGNED MESSAGE-----\r\n JS> Hi\r\n");
  EXPECT_FALSE(glance_.Start(message_));
  // A FIFO for the message: not opened for the check.
  const std::string fifo = work_.File("FIFO.MSG");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(glance_.Start(fifo));
  EXPECT_TRUE(script_.Runs().empty());
  // The block's name taken by a link (a leftover, or planted): the link goes, as a stale
  // WorkFile does, and nothing is written through it; a directory there stops the check.
  WriteBytes(message_, ClearSigned);
  const std::string target = work_.File("target");
  WriteBytes(target, "mine");
  ASSERT_EQ(::symlink(target.c_str(), BlockPath().c_str()), 0);
  ASSERT_TRUE(glance_.Start(message_));
  ASSERT_TRUE(WaitForVerdict());
  EXPECT_EQ(ReadBytes(target), "mine");
  EXPECT_FALSE(std::filesystem::exists(BlockPath()));
  ASSERT_EQ(::mkdir(BlockPath().c_str(), 0700), 0);
  EXPECT_FALSE(glance_.Start(message_));
  EXPECT_TRUE(std::filesystem::is_directory(BlockPath()));
  ::rmdir(BlockPath().c_str());
}

// A work folder with no room for the block: no check, no file left there, and the
// message as it was. A 10 MB message: the block is found and handed whole.
TEST_F(SignatureGlanceTest, AFullDiskAndABigMessage) {
  testutil::FullDisk full;
  if (!full.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string big = "To: Joe\r\n\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\n" +
                          std::string(10 * 1024 * 1024, 'x') +
                          "\r\n-----BEGIN PGP SIGNATURE-----\r\n\r\niQBV\r\n"
                          "-----END PGP SIGNATURE-----\r\n";
  WriteBytes(message_, big);
  env_.WorkDir = full.Path();
  full.Fill();
  Answers("SIGSTATUS BAD " + std::string(Id) + " - Joe");
  EXPECT_FALSE(glance_.Start(message_));
  EXPECT_TRUE(full.Others().empty());
  EXPECT_TRUE(script_.Runs().empty());
  env_.WorkDir = work_.Path();
  ASSERT_TRUE(glance_.Start(message_));
  ASSERT_TRUE(WaitForVerdict());
  EXPECT_EQ(glance_.Verdict()->What, SignatureVerdict::State::Bad);
  const auto runs = script_.Runs();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[1].files.size(), 1u);
  EXPECT_EQ(runs[1].files[0].second.size(), big.size() - 11);  // from the begin line on
  EXPECT_EQ(ReadBytes(message_), big);
}

// On wendax-pgp with the demo's PGP 2.x ring (gpg1): the demo's signed message, and the
// same collared, give the same good verdict; with one character changed, a bad one.
TEST(SignatureGlanceRealPgpTest, CollaredAndNotAgree) {
  const std::string pgp = std::string(WX_BINARY_DIR) + "/tools/pgp/wendax-pgp";
  if (std::system("command -v gpg1 >/dev/null 2>&1") != 0 || ::access(pgp.c_str(), X_OK) != 0)
    GTEST_SKIP() << "gpg1 or wendax-pgp is missing";
  testutil::TempDir dir;
  const std::string cmd = "python3 '" + std::string(WX_SOURCE_DIR) + "/demo/build_demo.py' --pgp '" +
                          pgp + "' --out '" + dir.File("run") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  PgpEnvironment env;
  env.PgpDir = dir.File("run/pgp");
  env.WorkDir = dir.File("run");
  ::setenv("PGPPATH", env.PgpDir.c_str(), 1);
  Settings settings;
  SignatureGlance glance(env, settings);
  const auto verdict = [&](const std::string& file) {
    EXPECT_TRUE(glance.Start(file));
    for (int i = 0; i < 10 && glance.Fd() >= 0; ++i) {
      pollfd p{glance.Fd(), POLLIN, 0};
      ::poll(&p, 1, 30000);
      if (glance.Take()) break;
    }
    return glance.Verdict() ? Utf8(SignatureWords(*glance.Verdict(), 37)) : std::string("(none)");
  };
  const std::string message = dir.File("run/SIGNED.MSG");
  // gpg1's own word on the demo's signed message.
  const std::string gpg1 = "cd '" + dir.Path() + "' && mkdir -m 700 g && gpg1 --homedir g " +
                           "--no-default-keyring --keyring '" + env.PgpDir + "/pubring.pgp' " +
                           "--allow-weak-digest-algos --batch --status-fd 1 --verify '" +
                           message + "' 2>/dev/null | grep -q '^\\[GNUPG:\\] GOODSIG'";
  EXPECT_EQ(std::system(gpg1.c_str()), 0) << gpg1;
  const std::string good = verdict(message);
  EXPECT_EQ(good, "Good signature: Sysop Joe <joe@fido.e");
  ASSERT_EQ(Collar(message).Code, 0);
  EXPECT_EQ(verdict(message), good);
  std::string text = ReadBytes(message);
  const size_t at = text.find("Hello");
  ASSERT_NE(at, std::string::npos);
  text[at] = 'J';
  WriteBytes(message, text);
  EXPECT_EQ(verdict(message), "BAD signature");
  ::unsetenv("PGPPATH");
}

}  // namespace
}  // namespace wx
