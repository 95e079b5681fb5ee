// WENDAX.CFG and CONFIG.TXT that are not plain files, or hold a line far too long for a
// configuration file: refused or skipped, never a hang or an unbounded line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/load_settings.h"
#include "support/config_line.h"
#include "support/pgp_environment.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;


// Each kind of file that is not a regular file, made under the name it is read by.
struct SpecialFile {
  const char* name;
  void (*make)(const std::string& path);
};
const SpecialFile SpecialFiles[] = {
    {"link to /dev/zero",
     [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
    {"link to a FIFO",
     [](const std::string& p) {
       ASSERT_EQ(mkfifo((p + ".fifo").c_str(), 0600), 0);
       ASSERT_EQ(symlink((p + ".fifo").c_str(), p.c_str()), 0);
     }},
};

TEST(ConfigFiles, WendaxCfgThatIsNoRegularFileIsRefused) {
  for (const SpecialFile& special : SpecialFiles) {
    TempDir dir;
    special.make(dir.File("WENDAX.CFG"));
    Settings s;
  ColorSet colors;
    s.Delay = 7;
    std::vector<std::string> lines;
    LoadSettings(s, colors, dir.Path(), [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, std::vector<std::string>{"\xFE Could not open WENDAX.CFG in " + dir.Path() +
                                              "! Using defaults."})
        << special.name;
    EXPECT_EQ(s.Delay, 7) << special.name;
  }
}

TEST(ConfigFiles, ConfigTxtThatIsNoRegularFileIsNotRead) {
  for (const SpecialFile& special : SpecialFiles) {
    TempDir dir;
    special.make(dir.File("config.txt"));
    const PgpConfig config = ReadPgpConfig(dir.File("config.txt"));
    EXPECT_FALSE(config.Opened) << special.name;
    EXPECT_EQ(config.MyName, "") << special.name;
  }
}

TEST(ConfigFiles, OverlongLinesAreSkippedWhole) {
  TempDir dir;
  const std::string huge(MaxConfigLine + 1, 'x');
  // A line of more than 64 KiB that is itself a key line is skipped, not cut into one;
  // the lines around it still count, whatever line ends they have.
  testutil::WriteBytes(dir.File("WENDAX.CFG"), "DELAY=3\r\nEDITOR=" + huge + "\r\nKEYCOMMENT=1\n" +
                                                   "PGPVERSION=" + huge +
                                                   "\nPGPOPTIONS=+batchmode\r\n");
  Settings s;
  ColorSet colors;
  s.Editor = "vi !F";
  s.PgpVersion = "2.6.3";
  LoadSettings(s, colors, dir.Path(), nullptr);
  EXPECT_EQ(s.Delay, 3);
  EXPECT_EQ(s.KeyComment, 1);
  EXPECT_EQ(s.Editor, "vi !F");
  EXPECT_EQ(s.PgpVersion, "2.6.3");
  EXPECT_EQ(s.PgpOptions, " +batchmode ");

  testutil::WriteBytes(dir.File("config.txt"), "MyName = " + huge + "\nPubRing = /k/pub.pgp\n");
  const PgpConfig config = ReadPgpConfig(dir.File("config.txt"));
  EXPECT_TRUE(config.Opened);
  EXPECT_EQ(config.MyName, "");
  EXPECT_EQ(config.Pubring, "/k/pub.pgp");
}

TEST(ConfigFiles, ALineOfExactlyTheBoundIsStillRead) {
  TempDir dir;
  std::string line = "PGPVERSION=2.6.3i";
  line += std::string(MaxConfigLine - line.size(), ' ');  // trailing blanks are trimmed
  testutil::WriteBytes(dir.File("WENDAX.CFG"), line + "\r\n");
  Settings s;
  ColorSet colors;
  LoadSettings(s, colors, dir.Path(), nullptr);
  EXPECT_EQ(s.PgpVersion, "2.6.3i");
}

}  // namespace
}  // namespace wx
