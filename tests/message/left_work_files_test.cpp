/*
 * Fills a working directory and a message directory with files, calls RemoveLeftWorkFiles, and
 * compares the names that remain. WENDAX.TMP in either directory and a pgpusers.lst of key IDs are
 * removed if they are private to the user. Files that may belong to someone else, to a run holding
 * the directory's lock, or that are the message itself must stay.
 */
#include "message/left_work_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/directory_lock.h"
#include "testutil/leftovers.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;

class LeftWorkFilesTest : public ::testing::Test {
 protected:
  // The mode is set after writing, so the umask has no say in it; a file must be private to count
  // as left over.
  void Put(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    testutil::WriteBytes(path, bytes);
    ::chmod(path.c_str(), mode);
  }
  TempDir cwd_, msgdir_;
};

TEST_F(LeftWorkFilesTest, WhatAKilledRunLeftGoesAndNothingElse) {
  const std::string message = msgdir_.File("MSG.TXT");
  Put(message, "text\r\n", 0644);
  Put(cwd_.File("WENDAX.TMP"), "the body");            // a WorkFile
  Put(msgdir_.File("WENDAX.TMP"), "the new message");  // a RewriteFile
  Put(cwd_.File("pgpusers.lst"), "0x0123ABCD\r\n");
  Put(cwd_.File("B.asc"), "not ours to judge");
  RemoveLeftWorkFiles(cwd_.Path(), message);
  EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{"B.asc"});
  EXPECT_EQ(testutil::Names(msgdir_.Path()), std::set<std::string>{"MSG.TXT"});
}

TEST_F(LeftWorkFilesTest, FilesThatMayBeSomeoneElsesStay) {
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"readable by others", [&] { Put(cwd_.File("WENDAX.TMP"), "x", 0644); }},
      {"a second name",
       [&] {
         Put(cwd_.File("WENDAX.TMP"), "x");
         std::filesystem::create_hard_link(cwd_.File("WENDAX.TMP"), cwd_.File("other"));
       }},
      {"a link", [&] { std::filesystem::create_symlink(msgdir_.File("MSG.TXT"), cwd_.File("WENDAX.TMP")); }},
      {"a list that is not one", [&] { Put(cwd_.File("pgpusers.lst"), "Bob\r\n"); }},
  };
  for (const Case& c : cases) {
    // Starts each case with an empty directory under the same path, so a file kept by one case
    // cannot affect the next.
    std::filesystem::remove_all(cwd_.Path());
    std::filesystem::create_directory(cwd_.Path());
    Put(msgdir_.File("MSG.TXT"), "text\r\n", 0644);
    c.make();
    const std::set<std::string> before = testutil::Names(cwd_.Path());
    RemoveLeftWorkFiles(cwd_.Path(), msgdir_.File("MSG.TXT"));
    EXPECT_EQ(testutil::Names(cwd_.Path()), before) << c.name;
  }
}

TEST_F(LeftWorkFilesTest, AnotherRunsFilesAndTheMessageItselfStay) {
  Put(cwd_.File("WENDAX.TMP"), "another run's body");
  {
    // The lock lasts to the end of this block, so the calls below find the directory free.
    DirectoryLock other({cwd_.Path()});
    ASSERT_TRUE(other.TryTake());
    RemoveLeftWorkFiles(cwd_.Path(), "");
    EXPECT_TRUE(testutil::Exists(cwd_.File("WENDAX.TMP")));
  }
  // A message that is itself called WENDAX.TMP.
  RemoveLeftWorkFiles(cwd_.Path(), cwd_.File("WENDAX.TMP"));
  EXPECT_TRUE(testutil::Exists(cwd_.File("WENDAX.TMP")));
  // With neither the lock nor the message's name to protect it, the same file now goes.
  RemoveLeftWorkFiles(cwd_.Path(), "");
  EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{});
}

}  // namespace
}  // namespace wx
