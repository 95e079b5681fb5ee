/*
 * Checks the lock that lets one run at a time work in a set of directories, by way of a lock file
 * in each. A DirectoryLock is built from a list of directories, TryTake takes all of them or none,
 * and Release gives them up and removes the lock files. The tests set rival objects, and once a
 * rival process, against each other on fresh temporary directories. The last test covers a
 * separate question, which scratch files count as left behind by an earlier run.
 */
#include "support/directory_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;

// The tests lock dir_; other_ is a second directory to lock or a place outside dir_ for a link to
// point to. Both are new for each test.
class DirectoryLockTest : public ::testing::Test {
 protected:
  std::string Lock() const { return dir_.File(DirectoryLockName); }
  TempDir dir_, other_;
};

TEST_F(DirectoryLockTest, OneRunAtATimeAndTheLockFileGoesWithTheLast) {
  // Both rivals live in one process, so the lock has to work between objects; a classic fcntl
  // record lock, which belongs to the process, would let the second one in.
  DirectoryLock first({dir_.Path()});
  DirectoryLock second({dir_.Path()});
  ASSERT_TRUE(first.TryTake());
  EXPECT_TRUE(testutil::Exists(Lock()));
  EXPECT_FALSE(second.TryTake());
  EXPECT_FALSE(second.Held());
  // Locking another directory as well does not get round it, and takes nothing there.
  DirectoryLock both({other_.Path(), dir_.Path()});
  // The free directory is listed first, so a lock file made there before the busy one was met
  // would show up.
  EXPECT_FALSE(both.TryTake());
  EXPECT_FALSE(testutil::Exists(other_.File(DirectoryLockName)));
  first.Release();
  EXPECT_FALSE(testutil::Exists(Lock()));
  // A failed attempt does not spoil the object: the same one succeeds once the way is free.
  EXPECT_TRUE(both.TryTake());
  EXPECT_TRUE(testutil::Exists(other_.File(DirectoryLockName)));
  both.Release();
  EXPECT_EQ(std::filesystem::is_empty(dir_.Path()), true);
  EXPECT_EQ(std::filesystem::is_empty(other_.Path()), true);
}

TEST_F(DirectoryLockTest, OneDirectoryNamedTwiceIsLockedOnce) {
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.Path());
  {
    // The empty name means the current directory, so all three spellings are dir_. Taken as three
    // directories, the later ones would clash with the first and TryTake would fail.
    DirectoryLock lock({"", dir_.Path() + "/", dir_.Path() + "/."});
    EXPECT_TRUE(lock.TryTake());
    DirectoryLock again({""});
    EXPECT_FALSE(again.TryTake());
  }
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(cwd);
}

TEST_F(DirectoryLockTest, ARunThatIsGoneHoldsNothing) {
  // Another process holds it, then is killed outright: its lock file stays, but free.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DirectoryLock lock({dir_.Path()});
    const char c = lock.TryTake() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // The child writes only after its attempt, so this read returns once the lock is held, with no
  // need for a sleep.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  DirectoryLock mine({dir_.Path()});
  EXPECT_FALSE(mine.TryTake());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL leaves no chance to clean up, and after waitpid the child is surely gone. The file
  // alone therefore must not count as a lock.
  EXPECT_TRUE(testutil::Exists(Lock()));
  EXPECT_TRUE(mine.TryTake());
  // The new holder also removes a lock file that another process made.
  mine.Release();
  EXPECT_FALSE(testutil::Exists(Lock()));
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(DirectoryLockTest, NoLockFileWhereNoneCanBeMadeAndNothingFollowed) {
  // A link in the lock file's place is never followed, nor removed.
  const std::string target = other_.File("target");
  testutil::WriteBytes(target, "mine");
  std::filesystem::create_symlink(target, Lock());
  {
    DirectoryLock lock({dir_.Path()});
    // Where no lock file can be made the run is let through, not refused.
    EXPECT_TRUE(lock.TryTake());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Lock()));
  EXPECT_EQ(testutil::ReadBytes(target), "mine");
  std::filesystem::remove(Lock());
  // A FIFO: nothing hangs.
  ASSERT_EQ(::mkfifo(Lock().c_str(), 0600), 0);
  {
    DirectoryLock lock({dir_.Path()});
    EXPECT_TRUE(lock.TryTake());
  }
  std::filesystem::remove(Lock());
  // A directory where nothing may be made (root may make files anywhere).
  if (::geteuid() != 0) {
    ::chmod(dir_.Path().c_str(), 0500);
    DirectoryLock lock({dir_.Path()});
    EXPECT_TRUE(lock.TryTake());
    ::chmod(dir_.Path().c_str(), 0700);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

// A scratch file counts as left only if it is a regular file with mode 0600 and a single name;
// each further case breaks one of these conditions.
TEST_F(DirectoryLockTest, LeftScratchFile) {
  const std::string f = dir_.File("WENDAX.TMP");
  testutil::WriteBytes(f, "text");
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
    bool secondName;
    bool left;
  } cases[] = {
      {"0600, one name", 0600, false, false, true},
      {"0644", 0644, false, false, false},
      {"two names", 0600, false, true, false},
      {"a link", 0600, true, false, false},
  };
  for (const Case& c : cases) {
    // Removing a symbolic link leaves its target, so both names are cleared before the next case.
    std::filesystem::remove(f);
    std::filesystem::remove(dir_.File("other"));
    // For the link case the target itself has the right mode, so only the link can be the reason
    // for refusal.
    testutil::WriteBytes(c.link ? dir_.File("other") : f, "text");
    if (c.link) std::filesystem::create_symlink(dir_.File("other"), f);
    ::chmod(c.link ? dir_.File("other").c_str() : f.c_str(), c.mode);
    if (c.secondName) {
      ASSERT_EQ(::link(f.c_str(), dir_.File("other").c_str()), 0);
    }
    EXPECT_EQ(IsLeftScratchFile(f), c.left) << c.name;
  }
  EXPECT_FALSE(IsLeftScratchFile(dir_.File("missing")));
}

}  // namespace
}  // namespace wx
