#include "platform/program_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_lookup.h"
#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::Exists;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteBytes;

int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(ProgramDirectory, RulesInOrder) {
  TempDir portable, plain;
  WriteBytes(portable.File("wendax.cfg"), "DELAY=1\r\n");  // found in any letter case
  const std::string p = portable.Path() + "/", b = plain.Path() + "/";
  struct Case {
    ProgramPlaces places;
    std::string want;
  };
  const Case cases[] = {
      {{"/w", p, "/x", "/h"}, "/w/"},       // WENDAX_HOME first, always
      {{"/w/", b, "", ""}, "/w/"},          // and keeps its one slash
      {{"", p, "/x", "/h"}, p},             // a portable install
      {{"", b, "/x", "/h"}, "/x/wendax/"},  // XDG_CONFIG_HOME
      {{"", b, "/x/", "/h"}, "/x/wendax/"},
      {{"", b, "rel/x", "/h"}, "/h/.config/wendax/"},  // a relative one is ignored
      {{"", b, "", "/h/"}, "/h/.config/wendax/"},      // the home's .config
      {{"", b, "", ""}, b},                            // no home at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveProgramDirectory(c.places), c.want)
        << c.places.WendaxHome << "|" << c.places.ExecutableDir << "|" << c.places.XdgConfigHome;
}

TEST(ProgramDirectory, HelpDocumentProgramDirectoryThenExecutableThenShare) {
  TempDir root;
  const std::string program = root.File("home"), exe = root.File("prefix/bin"),
                    share = root.File("prefix/share/wendax");
  for (const std::string& d : {program, exe, share}) std::filesystem::create_directories(d);
  // Nowhere: the name it would have in the program directory.
  EXPECT_EQ(ResolveHelpDocument(program + "/", exe + "/"), program + "/WENDAX.DOC");
  WriteBytes(share + "/WENDAX.DOC", "installed");
  EXPECT_EQ(testutil::ReadBytes(ResolveHelpDocument(program + "/", exe + "/")), "installed");
  WriteBytes(exe + "/WENDAX.DOC", "build tree");
  EXPECT_EQ(ResolveHelpDocument(program + "/", exe + "/"), exe + "/WENDAX.DOC");
  WriteBytes(program + "/Wendax.doc", "own");
  EXPECT_EQ(ResolveHelpDocument(program + "/", exe + "/"), program + "/Wendax.doc");
}

// The running process: an installed program (no WENDAX_HOME, no WENDAX.CFG beside the
// test binary) uses $XDG_CONFIG_HOME/wendax and makes it only when asked to.
class InstalledProgramDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("WENDAX_HOME", nullptr);
    env_.Set("XDG_CONFIG_HOME", xdg_.File("config"));
  }
  ScopedEnv env_;
  TempDir xdg_;
};

TEST_F(InstalledProgramDirectory, NothingIsMadeUntilTheFirstWrite) {
  const std::string want = xdg_.File("config/wendax/");
  EXPECT_EQ(ProgramDirectory(), want);
  // The build puts WENDAX.DOC beside the executables, so the help is found there.
  EXPECT_FALSE(HelpDocumentPath().empty());
  EXPECT_FALSE(Exists(xdg_.File("config")));  // looking made nothing

  ASSERT_TRUE(EnsureProgramDirectory()) << std::strerror(errno);
  EXPECT_EQ(Mode(xdg_.File("config")), 0700);  // the missing parent too
  EXPECT_EQ(Mode(want), 0700);
  WriteBytes(want + "GROUPS.DAT", "x");
  EXPECT_TRUE(Exists(xdg_.File("config/wendax/GROUPS.DAT")));
  EXPECT_TRUE(EnsureProgramDirectory());  // once there, it stays as it is
}

TEST_F(InstalledProgramDirectory, WendaxHomeIsMadeOnTheFirstWriteToo) {
  env_.Set("WENDAX_HOME", xdg_.File("home/"));
  EXPECT_EQ(ProgramDirectory(), xdg_.File("home/"));
  EXPECT_FALSE(Exists(xdg_.File("home")));
  ASSERT_TRUE(EnsureProgramDirectory());
  EXPECT_EQ(Mode(xdg_.File("home")), 0700);
  EXPECT_FALSE(Exists(xdg_.File("config")));
}

TEST_F(InstalledProgramDirectory, FailuresComeWithErrno) {
  WriteBytes(xdg_.File("config"), "a file where the directory should be");
  errno = 0;
  EXPECT_FALSE(EnsureProgramDirectory());
  EXPECT_EQ(errno, ENOTDIR);

  env_.Set("XDG_CONFIG_HOME", xdg_.File("locked"));
  ASSERT_EQ(::mkdir(xdg_.File("locked").c_str(), 0500), 0);
  if (::geteuid() != 0) {  // root may write anywhere
    errno = 0;
    EXPECT_FALSE(EnsureProgramDirectory());
    EXPECT_EQ(errno, EACCES);
  }
  ::chmod(xdg_.File("locked").c_str(), 0700);  // so that the temporary directory goes
}

}  // namespace
}  // namespace wx
