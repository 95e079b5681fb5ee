// GROUPS.DAT on the disk: read without blocking and only as a regular file, and every
// change (append, replace, remove) either in place whole or not at all, whatever fails:
// a read-only directory, a full disk, a TMPGRP.DAT that cannot be made, a failed rename,
// the program killed between writing TMPGRP.DAT and the rename.
#include "groups/group_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "groups/group_bytes.h"
#include "groups/rename_control.h"
#include "support/run_time_error.h"
#include "testutil/file_size_limit.h"
#include "testutil/temp_dir.h"

// The test binary's own rename, so that a test can make the last step of a rewrite fail
// or stop the program right before or after it; all other calls go to the system.
extern "C" int rename(const char* from, const char* to) noexcept {
  using wx::test::RenameMode;
  switch (wx::test::g_rename_mode) {
    case RenameMode::Fail:
      errno = EBUSY;
      return -1;
    case RenameMode::KillBefore:
      ::kill(::getpid(), SIGKILL);
      break;
    case RenameMode::KillAfter: {
      const int r = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
      ::kill(::getpid(), SIGKILL);
      return r;
    }
    case RenameMode::Normal:
      break;
  }
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace wx {
namespace {

using test::GroupFileBytes;
using test::RenameMode;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

const std::string Old = GroupFileBytes({{"FIRST", {1, 2}}, {"SECOND", {3}}, {"THIRD", {}}});

struct Change {
  const char* name;
  std::function<void(GroupFileImage&)> apply;
};

const Change Changes[] = {
    {"Append",
     [](GroupFileImage& i) {
       i.AppendGroup("FOURTH", {4, 5, 6});
     }},
    {"Replace",
     [](GroupFileImage& i) {
       i.ReplaceMembers("FIRST", {9, 8, 7, 6, 5});
     }},
    {"Remove", [](GroupFileImage& i) { i.RemoveGroup("SECOND"); }},
};

class GroupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(path_, Old); }
  void TearDown() override { test::g_rename_mode = RenameMode::Normal; }

  // The file as read, changed.
  GroupFileImage Changed(const Change& c) const {
    GroupFileCheck check{};
    GroupFileImage image;
    EXPECT_TRUE(store_.Read(check, image));
    EXPECT_EQ(check, GroupFileCheck::Ok);
    c.apply(image);
    return image;
  }
  std::string NewBytes(const Change& c) const { return Changed(c).Bytes(); }

  // Runs the write in a child process (which may be killed, or run as another user) and
  // returns its exit status as waitpid gives it.
  int InChild(const std::function<int()>& body) const {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  TempDir dir_;
  std::string path_ = dir_.File("GROUPS.DAT");
  std::string temp_ = dir_.File("TMPGRP.DAT");
  GroupStore store_{dir_.Path()};
};

TEST_F(GroupStoreTest, EveryChangeIsWrittenWhole) {
  for (const Change& c : Changes) {
    WriteBytes(path_, Old);
    const std::string expected = NewBytes(c);
    EXPECT_EQ(store_.Write(Changed(c)), 0) << c.name;
    EXPECT_EQ(ReadBytes(path_), expected) << c.name;
    EXPECT_FALSE(testutil::Exists(temp_)) << c.name;
  }
}

TEST_F(GroupStoreTest, FullDiskLeavesTheOldFile) {
  // Files may not grow beyond 150 bytes while writing.
  for (const Change& c : Changes) {
    const GroupFileImage image = Changed(c);
    const int err = testutil::WithFileSizeLimit(150, [&] { return store_.Write(image); });
    EXPECT_EQ(err, EFBIG) << c.name;
    EXPECT_EQ(ReadBytes(path_), Old) << c.name;
    EXPECT_FALSE(testutil::Exists(temp_)) << c.name << ": partial TMPGRP.DAT left";
  }
}

TEST_F(GroupStoreTest, ReadOnlyDirectoryLeavesTheOldFile) {
  // As an ordinary user: root would write into a read-only directory anyway.
  ::chmod(dir_.Path().c_str(), 0555);
  ::chmod(path_.c_str(), 0644);
  for (const Change& c : Changes) {
    const GroupFileImage image = Changed(c);
    const int status = InChild([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 99;
      return store_.Write(image) == EACCES ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    EXPECT_EQ(ReadBytes(path_), Old) << c.name;
    EXPECT_FALSE(testutil::Exists(temp_)) << c.name;
  }
  ::chmod(dir_.Path().c_str(), 0700);
}

TEST_F(GroupStoreTest, TempFileThatCannotBeMadeLeavesTheOldFile) {
  // A directory in TMPGRP.DAT's place can be neither removed as a file nor created.
  std::filesystem::create_directory(temp_);
  for (const Change& c : Changes) {
    EXPECT_NE(store_.Write(Changed(c)), 0) << c.name;
    EXPECT_EQ(ReadBytes(path_), Old) << c.name;
  }
}

TEST_F(GroupStoreTest, FailedRenameLeavesTheOldFile) {
  for (const Change& c : Changes) {
    const GroupFileImage image = Changed(c);
    test::g_rename_mode = RenameMode::Fail;
    EXPECT_EQ(store_.Write(image), EBUSY) << c.name;
    test::g_rename_mode = RenameMode::Normal;
    EXPECT_EQ(ReadBytes(path_), Old) << c.name;
    EXPECT_FALSE(testutil::Exists(temp_)) << c.name;
  }
}

TEST_F(GroupStoreTest, KilledAroundTheRenameLeavesTheOldFileOrTheWholeNewOne) {
  for (const Change& c : Changes) {
    WriteBytes(path_, Old);
    const GroupFileImage image = Changed(c);
    const std::string expected = image.Bytes();

    int status = InChild([&] {
      test::g_rename_mode = RenameMode::KillBefore;
      return store_.Write(image);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
    EXPECT_EQ(ReadBytes(path_), Old) << c.name;
    // The stale TMPGRP.DAT is complete, and the next write does not trip over it.
    EXPECT_EQ(ReadBytes(temp_), expected) << c.name;

    status = InChild([&] {
      test::g_rename_mode = RenameMode::KillAfter;
      return store_.Write(image);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
    EXPECT_EQ(ReadBytes(path_), expected) << c.name;
    EXPECT_FALSE(testutil::Exists(temp_)) << c.name;
  }
}

TEST_F(GroupStoreTest, AStaleTempFileLinkIsNotFollowed) {
  const std::string victim = dir_.File("victim");
  WriteBytes(victim, "keep me");
  ASSERT_EQ(::symlink(victim.c_str(), temp_.c_str()), 0);
  const std::string expected = NewBytes(Changes[0]);
  EXPECT_EQ(store_.Write(Changed(Changes[0])), 0);
  EXPECT_EQ(ReadBytes(victim), "keep me");
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(GroupStoreTest, PermissionsAreKept) {
  ::chmod(path_.c_str(), 0640);
  ASSERT_EQ(store_.Write(Changed(Changes[1])), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(GroupStoreTest, ANewFileIsMadePrivate) {
  std::filesystem::remove(path_);
  GroupFileCheck check{};
  GroupFileImage image;
  EXPECT_FALSE(store_.Read(check, image));
  image = GroupFileImage::Empty();
  image.AppendGroup("NEW", {1});
  ASSERT_EQ(store_.Write(image), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(path_), GroupFileBytes({{"NEW", {1}}}));
}

TEST_F(GroupStoreTest, AnyLetterCaseIsFoundAndKept) {
  std::filesystem::rename(path_, dir_.File("groups.dat"));
  EXPECT_EQ(store_.Path(), dir_.File("groups.dat"));
  ASSERT_EQ(store_.Write(Changed(Changes[2])), 0);
  EXPECT_FALSE(testutil::Exists(path_));
  EXPECT_EQ(ReadBytes(dir_.File("groups.dat")), NewBytes(Changes[2]));
}

TEST_F(GroupStoreTest, OnlyARegularFileIsRead) {
  GroupFileCheck check{};
  GroupFileImage image;
  std::filesystem::remove(path_);
  // A FIFO would block an ordinary open until a writer comes.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_THROW(store_.Read(check, image), RunTimeError);
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  // Refused as DOS refuses to open a directory as a file, "File access denied" (not
  // the errno's number, which is DOS's "Drive not ready").
  try {
    store_.Read(check, image);
    ADD_FAILURE() << "a directory was read";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

}  // namespace
}  // namespace wx
