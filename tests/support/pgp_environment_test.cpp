/*
 * Checks how PGP's settings and files are found and how their paths are shown. ReadPgpConfig picks
 * the user name and public ring out of a config text, while PgpEnvironment looks for the program
 * and key rings in its PgpDir, whatever the case of their names. The remaining tests are about
 * text alone: shortened directories, the warning about a missing user name, and message paths made
 * absolute.
 */
#include "support/pgp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wx {
namespace {

namespace fs = std::filesystem;

// The process id in the directory name keeps test runs at the same time apart; the destructor
// removes the directory with all that Write put there.
class PgpEnvironmentTest : public ::testing::Test {
 protected:
  PgpEnvironmentTest() {
    dir = fs::temp_directory_path() / ("wx_pgpenv_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~PgpEnvironmentTest() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps line ends and Ctrl-Z as given, and the temporary stream is closed at the
    // end of the statement, so the file is complete when its path is returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

// Keywords match in any case but only at the start of a line and as whole words, so MyNameIs is
// passed over. Quotes around the whole value go, inner ones stay, and a keyword without "=" yields
// the line itself.
TEST_F(PgpEnvironmentTest, ConfigLines) {
  struct Case {
    std::string text, myName, pubring;
  } cases[] = {
      {"MyName = \"Joe Sysop\"\r\n", "Joe Sysop", ""},
      {"myname=joe\n", "joe", ""},
      {"  MyName = indented\n", "", ""},
      {"PUBRING\n", "", "PUBRING"},
      {"Pubring = \"/home/joe/.pgp/pubring.pgp\"\n", "", "/home/joe/.pgp/pubring.pgp"},
      {"MyNameIs = first\nMYNAME=second \"inner\" quote\n", "second \"inner\" quote", ""},
      // Ctrl-Z is the end-of-file mark only as the last bytes of the file.
      {"MyName = x\r\n\x1A", "x", ""},
      {"MyName = x\x1Ay\n", "x\x1Ay", ""},
      {"Armor = on\nVerbose=1\n", "", ""},
  };
  for (const auto& c : cases) {
    const PgpConfig config = ReadPgpConfig(Write("config.txt", c.text));
    // Opened tells only that the file could be read, even where neither keyword is found.
    EXPECT_TRUE(config.Opened);
    EXPECT_EQ(config.MyName, c.myName) << c.text;
    EXPECT_EQ(config.Pubring, c.pubring) << c.text;
  }
  EXPECT_FALSE(ReadPgpConfig((dir / "missing.txt").string()).Opened);
}

TEST_F(PgpEnvironmentTest, FilesFoundInAnyCase) {
  PgpEnvironment env;
  env.PgpDir = dir.string();
  EXPECT_EQ(env.PgpProgram(), "");
  Write("pgp", "");
  EXPECT_EQ(env.PgpProgram(), (dir / "pgp").string());
  Write("Pgp.Exe", "");
  // The program is looked up afresh on each call, and Pgp.Exe wins over pgp when both are there.
  EXPECT_EQ(env.PgpProgram(), (dir / "Pgp.Exe").string());
  Write("pubring.pgp", "");
  EXPECT_EQ(env.PublicRing(), (dir / "pubring.pgp").string());
  env.PgpDir = "/elsewhere";
  EXPECT_EQ(env.PublicRing(), (dir / "pubring.pgp").string());  // filled once, kept
  // A file that is not there is named as a Linux system spells it.
  EXPECT_EQ(env.SecretRing(), "/elsewhere/secring.pgp");
  EXPECT_EQ(env.PgpFile("CONFIG.TXT"), "/elsewhere/config.txt");
}

TEST(PgpEnvironment, WarningShowsLongDirectoriesShortened) {
  EXPECT_EQ(ShownPgpDirectory("/home/joe/.pgp"), "/home/joe/.pgp");
  const std::string dir25 = "/home/sysop/mail/pgp/keys";
  ASSERT_EQ(dir25.size(), 25u);
  // Shortening keeps the end: three dots and the last 15 of the 25 characters, 18 in all.
  EXPECT_EQ(ShownPgpDirectory(dir25), "...p/mail/pgp/keys");
  // The file as it is on disk, else as a Linux system spells it.
  EXPECT_EQ(MyNameWarningText("/pgp"),
            " Please specify the default UserID in /pgp/config.txt (\"MyName\")");
  EXPECT_EQ(MyNameWarningText("/pgp", "CONFIG.TXT"),
            " Please specify the default UserID in /pgp/CONFIG.TXT (\"MyName\")");
}

TEST(PgpEnvironment, AbsoluteMessagePathKeepsLetters) {
  EXPECT_EQ(AbsoluteMessagePath("Msg.TXT", "/home/joe/Mail"), "/home/joe/Mail/Msg.TXT");
  // The ".." takes away Mail and the "." vanishes, giving /home/joe/out/a.msg.
  EXPECT_EQ(AbsoluteMessagePath("../out/./a.msg", "/home/joe/Mail"), "/home/joe/out/a.msg");
  // An absolute path ignores the second argument.
  EXPECT_EQ(AbsoluteMessagePath("/var//spool/../x", "/tmp"), "/var/x");
}

}  // namespace
}  // namespace wx
