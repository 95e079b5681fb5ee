// Key blocks found in a message and handed to PGP clean: quoted, dash-escaped, the
// "-!---" form, several blocks, a block without end; and the menu item with the PGP
// test double on the in-memory screen.
#include "message/key_blocks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "common/pgp_double_fixture.h"
#include "common/ui_services_fixture.h"
#include "pgprun/screen_operation_ui.h"
#include "support/end_of_run.h"
#include "support/pgp_environment.h"
#include "platform/tty_restore.h"
#include "testutil/temp_dir.h"
#include "message/message_fixture.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::WriteBytes;
using test::Lines;

const std::string Begin = BeginKeyBlock;
const std::string End = EndKeyBlock;
const Lines Block = {Begin, "Version: 2.6.3i", "", "mQCNAi7x", "=Ab3x", End};

Lines Joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Lines Prefixed(const std::string& prefix, const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) out.push_back(prefix + l);
  return out;
}

TEST(KeyBlocksTest, BlocksReachTheWorkFileClean) {
  testutil::TempDir dir;
  const Lines commented = {
      Begin, "Version: 2.6.3i", "Comment: Key for user ID: Joe - the one <joe@x>",
      "",     "mQCNAi7x",        End};
  struct Case {
    const char* name;
    Lines message;
    bool found;
    Lines work;
  } cases[] = {
      {"quoted with initials",
       Joined({{"JD> Here is my key:"}, Prefixed(" JD> ", Block), {" JD> bye"}}), true, Block},
      {"quoted twice", Prefixed("JD>> ", Block), true, Block},
      {"dash-escaped in a clear-signed message",
       Joined(
           {{"-----BEGIN PGP SIGNED MESSAGE-----", "", "My key:", "- " + Begin},
            Lines(Block.begin() + 1, Block.end() - 1),
            {"- " + End, "-----BEGIN PGP SIGNATURE-----", "iQCV", "-----END PGP SIGNATURE-----"}}),
       true, Block},
      {"the -!--- form",
       Joined({{"-!---BEGIN PGP PUBLIC KEY BLOCK-----"},
               Lines(Block.begin() + 1, Block.end() - 1),
               {"-!---END PGP PUBLIC KEY BLOCK-----", "after"}}),
       true, Block},
      {"-!--- keeps a leading \"- \"",
       {"-!---BEGIN PGP PUBLIC KEY BLOCK-----", "- x", "-!---END PGP PUBLIC KEY BLOCK-----"},
       true,
       {Begin, "- x", End}},
      {"two blocks", Joined({{"one"}, Block, {"two"}, Prefixed("> ", commented), {"end"}}), true,
       Joined({Block, commented})},
      {"a comment holding \" - \" and \">\" late in the line", commented, true, commented},
      {"a quoted begin line with nothing after it", {"text", "JD> " + Begin}, true, {Begin}},
      {"no end line: everything to the end",
       {"x", Begin, "Version: 2.6.3i", "", "mQCN", "-- ", "--- GoldED"},
       true,
       {Begin, "Version: 2.6.3i", "", "mQCN", "-- ", "--- GoldED"}},
      {"a signed message only",
       {"-----BEGIN PGP SIGNED MESSAGE-----", "", "hi", "-----END PGP SIGNATURE-----"},
       false,
       {}},
      {"the begin line in lower case", {"-----begin pgp public key block-----", "x"}, false, {}},
  };
  const std::string message = dir.File("MSG.TXT");
  const std::string work = dir.File("WENDAX.TMP");
  for (const Case& c : cases) {
    WriteBytes(message, DosText(c.message));
    EXPECT_EQ(CopyKeyBlocks(message, work), c.found) << c.name;
    EXPECT_EQ(ReadBytes(work), c.work.empty() ? "" : DosText(c.work)) << c.name;
  }
}

TEST(KeyBlocksTest, LineCleaning) {
  struct Case {
    std::string line;
    bool begin, dashes;
    std::string clean;
  } cases[] = {
      {"AB> - - x", false, true, "x"},
      {"AB> - - x", false, false, "- - x"},
      {"0123456789abc> x", false, true, "x"},                   // ">" at the 14th character
      {"0123456789abcd> x", false, true, "0123456789abcd> x"},  // the 15th: no quote
      {"0123456789abcd> " + Begin, true, true, Begin},        // the begin line: any ">"
      {"  >> > text", false, true, "text"},
      {"", false, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CleanKeyBlockLine(c.line, c.begin, c.dashes), c.clean) << c.line;
}

class GrabKeyBlocksTest : public test::PgpDoubleFixture<test::UiServicesFixture> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EnterPgpDoubleRun(pgp_dir_.Path()));
    env_.PgpDir = pgp_dir_.Path();
    message_ = cwd_.File("MSG00001.TXT");
    env_.MessageFile = message_;
  }
  // The real screen, with the key wait after PGP noted: what was shown while it waited.
  struct WaitingScreen : ScreenOperationUi {
    using ScreenOperationUi::ScreenOperationUi;
    void WaitAnyKey() override { ShownAtWait.push_back(ScreenText()); }
    std::vector<std::string> ShownAtWait;
  };
  bool Grab(const std::string& options = " ") {
    WaitingScreen screen(ui, env_.PgpProgram());
    const std::optional<OperationResult> found = GrabKeyBlocks(message_, options, "", ui, screen);
    if (found) result_ = *found;
    shownAtWait_ = screen.ShownAtWait;
    return found.has_value();
  }

  test::ScopedTempDir pgp_dir_;
  PgpEnvironment env_;
  std::string message_;
  OperationResult result_ = OperationResult::Ok();
  std::vector<std::string> shownAtWait_;
};

// PGP gets PGPOPTIONS and the WorkFile alone, sees the clean blocks, and its code is
// the result; the WorkFile is gone after, and the message is only read.
TEST_F(GrabKeyBlocksTest, PgpGetsTheBlocks) {
  const std::string text = DosText(Joined({{"Hi"}, Prefixed("JD> ", Block), {"--- x"}}));
  WriteBytes(message_, text);
  script_.Print("Add these keys to your keyring? (y/N) ").Exit(12);
  FillPattern();
  const ScreenBuffer before = con.Screen();
  EXPECT_TRUE(Grab(" +batchmode=off "));
  EXPECT_EQ(result_, OperationResult::PgpExit(12));
  // PGP's question is still on the screen while Wendax waits for a key.
  ASSERT_EQ(shownAtWait_.size(), 1u);
  EXPECT_NE(shownAtWait_[0].find("Add these keys to your keyring?"), std::string::npos);
  const auto runs = script_.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args,
            (Lines{env_.PgpProgram(), std::string("+batchmode=off"), std::string("WENDAX.TMP")}));
  ASSERT_EQ(runs[0].files.size(), 1u);
  EXPECT_EQ(runs[0].files[0].second, DosText(Block));
  EXPECT_FALSE(testutil::Exists(cwd_.File("WENDAX.TMP")));
  EXPECT_EQ(ReadBytes(message_), text);
  EXPECT_TRUE(con.Screen().Cells == before.Cells);  // restored, with an effect
}

// Ended by a signal while PGP looks at the blocks, the program leaves no WorkFile.
TEST_F(GrabKeyBlocksTest, EndedWhilePgpRunsLeavesNoWorkFile) {
  WriteBytes(message_, DosText(Joined({{"Hi"}, Block})));
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    script_.Reset();
    script_.KillParent(sig).Sleep(2000).Exit(0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      termios none{};
      tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
      Grab();
      ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_FALSE(testutil::Exists(cwd_.File("WENDAX.TMP"))) << sig;
  }
}

TEST_F(GrabKeyBlocksTest, NoBlockRunsNothing) {
  WriteBytes(message_, DosText({"Hi", "no keys here"}));
  EXPECT_FALSE(Grab());
  EXPECT_TRUE(script_.Runs().empty());
  EXPECT_TRUE(shownAtWait_.empty());
  EXPECT_FALSE(testutil::Exists(cwd_.File("WENDAX.TMP")));
}

// 20 MB of text, with a block in the middle and without one.
TEST_F(GrabKeyBlocksTest, LargeMessages) {
  const std::string filler = std::string(70, 'x') + "\r\n";
  std::string half;
  while (half.size() < 10'000'000) half += filler;
  for (bool with_block : {true, false}) {
    WriteBytes(message_, half + (with_block ? DosText(Block) : "") + half);
    script_.Reset();
    script_.Exit(0);
    EXPECT_EQ(Grab(), with_block);
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), with_block ? 1u : 0u);
    if (with_block) {
      EXPECT_EQ(runs[0].files.at(0).second, DosText(Block));
    }
  }
}

// A message that is missing, or a directory or a FIFO in its place, gives the message's
// "not found" line and ends the run; nothing hangs and PGP never runs.
TEST_F(GrabKeyBlocksTest, MissingMessageEndsTheRun) {
  for (const char* what : {"missing", "directory", "fifo"}) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(message_);
    if (std::string(what) == "directory") std::filesystem::create_directory(message_);
    if (std::string(what) == "fifo") {
      ASSERT_EQ(::mkfifo(message_.c_str(), 0600), 0);
    }
    con.ClearRect(1, 1, 80, 25, 0x07);
    term.Push(InputEvent::Key(key::Enter));
    EXPECT_THROW(Grab(), EndOfRun);
    bool shown = false;
    for (int y = 1; y <= 25; ++y) shown = shown || Find(y, "\xFE File " + message_ + " not found!");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(script_.Runs().empty());
    EXPECT_FALSE(testutil::Exists(cwd_.File("WENDAX.TMP")));
  }
  std::filesystem::remove_all(message_);
}

}  // namespace
}  // namespace wx
