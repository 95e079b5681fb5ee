// Every rewrite of a message either replaces it whole or leaves it byte for byte as it
// was, and tells the user why: failures are injected at each step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "message/collar.h"
#include "message/fail_rename.h"
#include "message/merge_back.h"
#include "message/merge_decrypted.h"
#include "message/message_rewrite.h"
#include "message/work_file.h"
#include "platform/tty_restore.h"
#include "support/run_time_error.h"
#include "testutil/file_size_limit.h"
#include "testutil/full_disk.h"
#include "testutil/temp_dir.h"

// The test binary's own rename, so that a test can make the last step fail; all other
// calls go to the system.
extern "C" int rename(const char* from, const char* to) noexcept {
  if (wx::test::g_fail_rename) {
    errno = EBUSY;
    return -1;
  }
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace wx {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// A message that every operation would change: a header, a clear-signed block with an
// encryption kludge before it, and a trailer. LF only and no last line end, so any
// rewrite would show.
const std::string Message =
    "\x01MSGID: 1\n\x01"
    "ENC: PGP\nTo: A\nx\nHello\n-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n"
    "-----BEGIN PGP SIGNATURE-----\nVersion: 2.6.2\n\niQ\n-----END PGP SIGNATURE-----\n"
    "--- tear\n * Origin: o";

struct Operation {
  const char* name;
  // Runs on the message in dir with the PGP output in cwd.
  std::function<MessageResult(const std::string& message, const std::string& output)> run;
};

const Operation Operations[] = {
    {"MergeBack",
     [](const std::string& m, const std::string& o) {
       return MergeBack(m, o, OpEncrypt, MessageLayout(true), true);
     }},
    {"Collar", [](const std::string& m, const std::string&) { return Collar(m); }},
    {"Uncollar",
     [](const std::string& m, const std::string&) {
       // Uncollar needs a collared message: collar first, then fail on the way back.
       return Uncollar(m);
     }},
    {"MergeDecrypted",
     [](const std::string& m, const std::string& o) {
       return MergeDecrypted(m, o, {"*** Wendax WARNING ***", "a", "b", ""});
     }},
};

class NothingLostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    message_ = msgdir_.File("MSG00001.TXT");
    output_ = cwd_.File("MSG00001.asc");
  }
  // The message as the operation expects it.
  std::string Original(const Operation& op) const {
    if (std::string(op.name) != "Uncollar") return Message;
    std::string collared = Message;
    collared.replace(collared.find("-----BEGIN PGP SIGNED MESSAGE-----"), 34, ">PGP-Collar<");
    return collared;
  }
  void Prepare(const Operation& op) {
    WriteBytes(message_, Original(op));
    WriteBytes(output_, "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3\r\n\r\nhE\r\n");
  }
  void ExpectUnchanged(const Operation& op, const MessageResult& r, const std::string& box) {
    EXPECT_EQ(ReadBytes(message_), Original(op)) << op.name;
    EXPECT_EQ(r.Box, box) << op.name;
    EXPECT_NE(r.Code, 0) << op.name << ": a failed collar must not report success";
  }

  TempDir cwd_, msgdir_;
  std::string message_, output_;
};

TEST_F(NothingLostTest, AllOperationsSucceedOnThePreparedMessage) {
  for (const Operation& op : Operations) {
    Prepare(op);
    const MessageResult r = op.run(message_, output_);
    EXPECT_TRUE(r.Ok()) << op.name << ": " << r.Box;
    EXPECT_EQ(r.Code, 0) << op.name;
    EXPECT_NE(ReadBytes(message_), Original(op)) << op.name;
  }
}

TEST_F(NothingLostTest, RewriteFileCannotBeCreated) {
  // A directory in the RewriteFile's place: creating it fails, even for root.
  std::filesystem::create_directory(msgdir_.File("WENDAX.TMP"));
  for (const Operation& op : Operations) {
    Prepare(op);
    const MessageResult r = op.run(message_, output_);
    ExpectUnchanged(op, r, "Error opening WENDAX.TMP, cannot write message");
    EXPECT_TRUE(testutil::Exists(output_)) << op.name;
  }
}

TEST_F(NothingLostTest, MessageFileCannotBeOpened) {
  for (const Operation& op : Operations) {
    const MessageResult r = op.run(message_, output_);
    EXPECT_EQ(r.Box, "Error opening " + message_ + ", cannot write message") << op.name;
    EXPECT_FALSE(testutil::Exists(message_)) << op.name;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name;
  }
}

TEST_F(NothingLostTest, RenameFails) {
  for (const Operation& op : Operations) {
    Prepare(op);
    test::g_fail_rename = true;
    const MessageResult r = op.run(message_, output_);
    test::g_fail_rename = false;
    ExpectUnchanged(op, r, "Error: cannot write message " + message_);
    // PGP's output is the caller's to keep or remove; the new text goes with the rewrite.
    EXPECT_TRUE(testutil::Exists(output_)) << op.name;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name;
  }
}

TEST_F(NothingLostTest, DiskFullWhileWriting) {
  // Files may not grow beyond 40 bytes while the operation runs.
  for (const Operation& op : Operations) {
    Prepare(op);
    const MessageResult r =
        testutil::WithFileSizeLimit(40, [&] { return op.run(message_, output_); });
    ExpectUnchanged(op, r, "Error: cannot write message " + message_);
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name << ": partial file left";
    EXPECT_TRUE(testutil::Exists(output_)) << op.name;
  }
}

TEST_F(NothingLostTest, PgpOutputMissing) {
  for (const Operation& op : Operations) {
    const std::string name = op.name;
    if (name != "MergeBack" && name != "MergeDecrypted") continue;
    Prepare(op);
    std::filesystem::remove(output_);
    const MessageResult r = op.run(message_, output_);
    EXPECT_EQ(ReadBytes(message_), Original(op)) << name;
    EXPECT_FALSE(r.Ok()) << name;
    if (name == "MergeBack") {
      EXPECT_EQ(r.Box, "Error opening file " + output_);
    }
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << name;
  }
}

TEST_F(NothingLostTest, RewriteKeepsTheMessagePermissions) {
  Prepare(Operations[0]);
  ::chmod(message_.c_str(), 0600);
  ASSERT_TRUE(Operations[0].run(message_, output_).Ok());
  struct stat st {};
  ASSERT_EQ(::stat(message_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NothingLostTest, WorkFileFailuresAreFatalAndLeaveTheMessage) {
  WriteBytes(message_, Message);
  bool body_failed = false, armor_failed = false;
  {
    const testutil::FileSizeLimit limit(2);
    try {
      ExtractBody(message_, cwd_.File("WENDAX.TMP"), MessageLayout(true));
    } catch (const RunTimeError& e) {
      body_failed = e.Number() == error::DiskWrite;
    }
    try {
      ExtractArmor(message_, cwd_.File("WENDAX.TMP"));
    } catch (const RunTimeError& e) {
      armor_failed = e.Number() == error::DiskWrite;
    }
  }
  EXPECT_TRUE(body_failed);
  EXPECT_TRUE(armor_failed);
  EXPECT_EQ(ReadBytes(message_), Message);
  // The part written does not stay behind taking the last free space.
  EXPECT_FALSE(testutil::Exists(cwd_.File("WENDAX.TMP")));
}

TEST_F(NothingLostTest, PgpOutputEmpty) {
  // PGP said 0 but wrote nothing (or only the end-of-file mark): no output at all.
  for (const std::string& empty : {std::string(), std::string("\x1A")}) {
    for (const Operation& op : Operations) {
      const std::string name = op.name;
      if (name != "MergeBack" && name != "MergeDecrypted") continue;
      Prepare(op);
      WriteBytes(output_, empty);
      const MessageResult r = op.run(message_, output_);
      EXPECT_EQ(ReadBytes(message_), Original(op)) << name;
      EXPECT_FALSE(r.Ok()) << name;
      if (name == "MergeBack") {
        EXPECT_EQ(r.Box, "Error opening file " + output_);
      } else {
        EXPECT_EQ(r.ScreenLine, "\xFE File MSG00001.ASC not found! (Message for your eyes only?)");
      }
      EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << name;
    }
  }
}

// A WENDAX.TMP planted as a link beside the message, or in the current directory: the
// link is removed and a fresh private file made; its target is never written.
TEST_F(NothingLostTest, PlantedLinkAsTheTemporaryFile) {
  TempDir elsewhere;
  const std::string victim = elsewhere.File("victim");
  for (const Operation& op : Operations) {
    Prepare(op);
    WriteBytes(victim, "precious");
    ::chmod(victim.c_str(), 0600);
    ASSERT_EQ(::symlink(victim.c_str(), msgdir_.File("WENDAX.TMP").c_str()), 0);
    const MessageResult r = op.run(message_, output_);
    EXPECT_TRUE(r.Ok()) << op.name << ": " << r.Box;
    EXPECT_NE(ReadBytes(message_), Original(op)) << op.name;
    EXPECT_EQ(ReadBytes(victim), "precious") << op.name;
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << op.name << ": the target's mode was widened";
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name;
  }
  WriteBytes(message_, Message);
  ASSERT_EQ(::symlink(victim.c_str(), cwd_.File("WENDAX.TMP").c_str()), 0);
  ExtractBody(message_, cwd_.File("WENDAX.TMP"), MessageLayout(true));
  EXPECT_EQ(ReadBytes(victim), "precious");
  struct stat st {};
  ASSERT_EQ(::lstat(cwd_.File("WENDAX.TMP").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A message that is a link: its target is replaced in the target's own directory and
// the link stays a link.
TEST_F(NothingLostTest, MessageThatIsALink) {
  TempDir store;
  const std::string target = store.File("real.msg");
  for (const Operation& op : Operations) {
    Prepare(op);
    std::filesystem::rename(message_, target);
    ASSERT_EQ(::symlink(target.c_str(), message_.c_str()), 0);
    const MessageResult r = op.run(message_, output_);
    EXPECT_TRUE(r.Ok()) << op.name << ": " << r.Box;
    struct stat st {};
    ASSERT_EQ(::lstat(message_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << op.name << ": the link was replaced";
    EXPECT_NE(ReadBytes(target), Original(op)) << op.name;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name;
    EXPECT_FALSE(testutil::Exists(store.File("WENDAX.TMP"))) << op.name;
    std::filesystem::remove(message_);
  }
}

// A message without write permission is refused, unchanged, even for the superuser.
TEST_F(NothingLostTest, ReadOnlyMessage) {
  for (const Operation& op : Operations) {
    Prepare(op);
    ::chmod(message_.c_str(), 0444);
    const MessageResult r = op.run(message_, output_);
    ExpectUnchanged(op, r, "Error: cannot write message " + message_);
    struct stat st {};
    ASSERT_EQ(::stat(message_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << op.name;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << op.name;
    EXPECT_TRUE(testutil::Exists(output_)) << op.name;
    ::chmod(message_.c_str(), 0644);
  }
}

// Ended by a signal in the middle of a rewrite: the partial RewriteFile goes, the
// message stays as it was. The rewrite runs in a child that is killed from inside.
TEST_F(NothingLostTest, KilledDuringARewriteLeavesNoPartialFile) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    WriteBytes(message_, Message);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      termios none{};
      tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
      MessageRewrite rewrite(message_);
      if (!rewrite.Create()) ::_exit(3);
      rewrite.WriteLine("half of a new message");
      ::raise(sig);
      ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP"))) << sig;
    EXPECT_EQ(ReadBytes(message_), Message) << sig;
  }
}

// The message's own disk full during each rewrite: nothing but the message is left
// there, byte for byte as it was, and the user is told.
TEST_F(NothingLostTest, MessageOnAFullDisk) {
  testutil::FullDisk full;
  if (!full.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  message_ = full.File("MSG00001.TXT");
  for (const Operation& op : Operations) {
    std::filesystem::remove(full.File("fill"));
    Prepare(op);
    full.Fill();
    const MessageResult r = op.run(message_, output_);
    ExpectUnchanged(op, r, "Error: cannot write message " + message_);
    EXPECT_EQ(full.Others(), std::vector<std::string>{"MSG00001.TXT"}) << op.name;
  }
}

// As root on a message of another user's, the rewritten message keeps its owner, its
// group and its mode. The rewrite is a rename: a hard link to the message keeps the old
// text (the README and the man page say so).
TEST_F(NothingLostTest, RewriteKeepsOwnerGroupAndModeAndIsARename) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  for (const Operation& op : Operations) {
    Prepare(op);
    ASSERT_EQ(::chown(message_.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(message_.c_str(), 0640), 0);
    const std::string link = msgdir_.File("LINK.TXT");
    ASSERT_EQ(::link(message_.c_str(), link.c_str()), 0);
    const MessageResult r = op.run(message_, output_);
    EXPECT_TRUE(r.Ok()) << op.name << ": " << r.Box;
    struct stat st {};
    ASSERT_EQ(::stat(message_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u) << op.name;
    EXPECT_EQ(st.st_gid, 23456u) << op.name;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << op.name;
    EXPECT_NE(ReadBytes(message_), Original(op)) << op.name;
    EXPECT_EQ(ReadBytes(link), Original(op)) << op.name;
    std::filesystem::remove(link);
  }
}

}  // namespace
}  // namespace wx
