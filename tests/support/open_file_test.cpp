/*
 * Checks how files are opened for reading and created for writing when something unexpected has
 * their name. Reading goes through OpenRegularFile, and TextReader and ByteReader must accept and
 * refuse the same names as it does. CreateFreshFile must put a new file in place of a symbolic
 * link without touching the link's target. Refusals are told by a negative descriptor, mostly
 * checked together with errno.
 */
#include "support/open_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "openpgp/byte_file.h"
#include "support/text_file.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;

// Every reader refuses what is not a regular file at once: a FIFO without a writer
// would otherwise block in open() for ever.
TEST(OpenRegularFileTest, RefusesSpecialFilesWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.File("dir").c_str(), 0700), 0);
  testutil::WriteBytes(dir.File("plain"), "text\r\n");
  ASSERT_EQ(::symlink(dir.File("plain").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("fifo").c_str(), dir.File("fifolink").c_str()), 0);
  struct Case {
    const char* name;
    int error;  // 0: opens
  };
  // Links are followed by default, so each link gives the result of its target: fifolink fails as
  // fifo does, link opens as plain does.
  const Case cases[] = {{"fifo", ENXIO}, {"fifolink", ENXIO}, {"dir", EISDIR},
                        {"plain", 0},    {"link", 0},         {"none", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared first, so that an errno left by the previous case cannot pass for this one.
    errno = 0;
    const int fd = OpenRegularFile(dir.File(c.name));
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // reads block as usual again
      // Close-on-exec keeps the descriptor out of programs started later.
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
    }
    TextReader text;
    EXPECT_EQ(text.Open(dir.File(c.name)), c.error == 0);
    EXPECT_EQ(text.Error(), c.error);
    ByteReader bytes;
    EXPECT_EQ(bytes.Open(dir.File(c.name)), c.error == 0);
  }
  errno = 0;
  // The same link opened above; only the flag makes it fail.
  EXPECT_EQ(OpenRegularFile(dir.File("link"), /*follow_links=*/false), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_LT(OpenRegularFile("/dev/null"), 0);
}

TEST(CreateFreshFileTest, RemovesAStaleLinkAndLeavesOtherFilesAlone) {
  TempDir dir;
  testutil::WriteBytes(dir.File("victim"), "secret");
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("tmp").c_str()), 0);
  // A plain creating open would follow this link and make the file nowhere, which is checked for
  // at the end.
  ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dir.File("dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const char* name : {"tmp", "dangling"}) {
    const int fd = CreateFreshFile(dir.File(name));
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(testutil::ReadBytes(dir.File(name)), "x");
  }
  EXPECT_EQ(testutil::ReadBytes(dir.File("victim")), "secret");
  EXPECT_FALSE(testutil::Exists(dir.File("nowhere")));
  errno = 0;
  // Only links are cleared away here: a FIFO stays and the call fails.
  EXPECT_EQ(CreateFreshFile(dir.File("fifo")), -1);
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
}  // namespace wx
