#include "control/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/ui_services_fixture.h"
#include "doubles/pgp_double_script.h"
#include "platform/cp437.h"
#include "platform/file_lookup.h"
#include "testutil/full_disk.h"
#include "ui/error_report.h"

namespace wx {
namespace {

class StartupTest : public test::UiServicesFixture {
 protected:
  // Binary mode keeps the line ends exactly as the test wrote them, in particular \r\n.
  void File(const std::string& name, const std::string& text) {
    std::ofstream(dir.File(name), std::ios::binary) << text;
  }
  test::ScopedTempDir dir;
  PgpEnvironment env;
};

TEST_F(StartupTest, LocatesPgpAndReadsItsConfiguration) {
  // An empty file without execute permission is enough: the name decides here, and nothing is run.
  File("pgp", "");
  File("config.txt", "MyName = \"Joe Sysop\"\r\nPubRing=/keys/pub.pgp\r\n");
  EXPECT_TRUE(LocatePgp(ui, env, dir.Path().c_str()));
  EXPECT_EQ(RowTrimmed(1), "\xFE Located PGP in " + dir.Path());
  EXPECT_EQ(RowTrimmed(2), "\xFE Reading " + dir.File("config.txt"));
  EXPECT_EQ(env.MyName, "Joe Sysop");
  // The path is taken over as written; no such file exists.
  EXPECT_EQ(env.PubringPath, "/keys/pub.pgp");
}

// Three failures in turn: no PGP directory given, a directory without PGP, and a missing message
// file. The region is cleared in between so that each message is on row 1 again.
TEST_F(StartupTest, FailuresEndAfterAKey) {
  term.Key(key::Enter);
  EXPECT_FALSE(LocatePgp(ui, env, ""));
  EXPECT_EQ(RowTrimmed(1), "Please set your PGPPATH environment variable!");
  EXPECT_EQ(RowTrimmed(3), "\xFE Press any key");
  con.ClearRegion();
  term.Key(key::Enter);
  EXPECT_FALSE(LocatePgp(ui, env, dir.Path().c_str()));
  EXPECT_EQ(RowTrimmed(1), "\xFE Couldn't locate PGP.EXE in " + dir.Path());
  con.ClearRegion();
  term.Key(key::Enter);
  EXPECT_FALSE(TakeMessageFile(ui, env, "missing.msg", dir.Path()));
  EXPECT_EQ(RowTrimmed(1), "\xFE File " + dir.File("missing.msg") + " not found!");
  // Each failure took exactly one key: one that did not wait would have left its key behind.
  EXPECT_EQ(term.Pending(), 0u);
}

// A directory, a FIFO (which would block open() for ever) or a device is no message.
TEST_F(StartupTest, AMessageThatIsNoRegularFileIsNotFound) {
  std::filesystem::create_directories(dir.File("folder.msg"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.msg").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.File("null.msg").c_str()), 0);
  for (const char* name : {"folder.msg", "fifo.msg", "null.msg"}) {
    con.ClearRegion();
    term.Key(key::Enter);
    EXPECT_FALSE(TakeMessageFile(ui, env, name, dir.Path())) << name;
    EXPECT_EQ(RowTrimmed(1), "\xFE File " + dir.File(name) + " not found!");
    EXPECT_EQ(term.Pending(), 0u);
  }
}

// A relative name is resolved against the directory passed in, and the leading "./" disappears.
// Upper and lower case must survive, as the file system tells them apart.
TEST_F(StartupTest, MessageFileMadeAbsoluteWithItsLetters) {
  std::filesystem::create_directories(dir.File("Sub"));
  File("Sub/Msg.TXT", "hello\r\n");
  EXPECT_TRUE(TakeMessageFile(ui, env, "./Msg.TXT", dir.File("Sub")));
  EXPECT_EQ(env.MessageFile, dir.File("Sub/Msg.TXT"));
  EXPECT_EQ(RowTrimmed(1), "\xFE File: " + dir.File("Sub/Msg.TXT"));
}

TEST_F(StartupTest, MyNameWarningWindow) {
  // A short directory: a centred window; the message at column 2 of row 2.
  File("pgp", "");
  term.Push(InputEvent::Key(key::Enter), 10);
  EXPECT_TRUE(LocatePgp(ui, env, dir.Path().c_str()));  // no CONFIG.TXT at all
  EXPECT_EQ(env.MyName, " ");
  EXPECT_TRUE(con.CursorVisible());
  const std::string text = MyNameWarningText(dir.Path());
  const int half = static_cast<int>(text.size()) / 2;
  const auto& shown = term.Presented();
  const bool shortened = dir.Path().size() > 20;
  const int x1 = shortened ? 1 : std::max(1, 39 - half);
  EXPECT_EQ(Cp437Shown(shown.At(x1, 10).Ch), 0xDA);  // the single frame of OpenWindow
  std::string row11;
  for (int x = 1; x <= 80; ++x) row11.push_back(static_cast<char>(Cp437Shown(shown.At(x, 11).Ch)));
  EXPECT_EQ(row11.find(text), static_cast<size_t>(x1));  // window column 2
  EXPECT_EQ(shown.At(x1 + 1, 11).Attr, colors.HighlightColor);
  std::string row12;
  for (int x = 1; x <= 80; ++x) row12.push_back(static_cast<char>(Cp437Shown(shown.At(x, 12).Ch)));
  EXPECT_EQ(row12.find(" Press any key "), static_cast<size_t>(x1 + 30));
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(StartupTest, MyNameWarningStaysOnTheScreenForEveryDirectoryLength) {
  for (const std::string d :
       {"/p", "/home/sysop/pgp/k", "/home/sysop/pgp/kk", "/home/sysop/pgp/kkk",
        "/home/sysop/pgp/kkkk", "/home/sysop/pgp/keys/x"}) {
    term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);
    WarnMissingMyName(ui, d);
    std::string row11;
    for (int x = 1; x <= 80; ++x) row11.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, 11).Ch)));
    EXPECT_NE(row11.find("Please specify the default UserID"), std::string::npos) << d;
  }
}

TEST_F(StartupTest, ExitHandlerWritesTheReportWithTheScreenBeforeTheBox) {
  con.GotoXY(1, 3);
  con.WriteText("Bad signature from somebody");
  term.Push(InputEvent::Key(key::Enter), 10);
  // The address is printed as two halves of 16 bits: 0x12345678 becomes $1234:5678.
  const RunTimeError e(201, 0x12345678u, "range");
  EXPECT_EQ(RunExitHandler(ui, "Joe", &e, dir.Path()).Status, exit_status::FatalError);
  std::ifstream in(dir.File("ERR.LOG"), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log.find("Well, Joe, it seems"), 0u);
  EXPECT_NE(log.find("\r\nBad signature from somebody\r\n"), std::string::npos);
  EXPECT_EQ(log.find("BENG"), std::string::npos);  // captured before the box
  EXPECT_NE(
      log.find("A runtime error 201 occured at $1234:5678\r\n\r\n Error: Range check error\r\n"),
      std::string::npos);
  EXPECT_EQ(RowTrimmed(3), "");  // the screen is cleared
  EXPECT_TRUE(con.CursorVisible());
}

// Where the current directory cannot take ERR.LOG, the next directory that can does, and
// the box names it; where none can, the box says so instead of pointing at no file.
// (The box's text is ErrorBoxText's.)
TEST_F(StartupTest, ExitHandlerFindsAPlaceForTheReportAndTheBoxNamesIt) {
  const std::string gone = dir.File("gone"), other = dir.File("other");
  std::filesystem::create_directory(other);
  struct Case {
    std::vector<std::string> dirs;
    std::string box;
    bool written;
  } cases[] = {
      {{gone, other}, "BENG! A Runtime Error occured. Please see " + other + "/ERR.LOG", true},
      {{other}, "BENG! A Runtime Error occured. Please see ERR.LOG", true},
      {{gone, gone + "/too"}, "BENG! A Runtime Error occured. No ERR.LOG could be written", false},
  };
  for (const Case& c : cases) {
    // Removes the report of the pass before, so that the file's existence tells about this case
    // only.
    std::filesystem::remove(other + "/ERR.LOG");
    term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);
    const RunTimeError e(100, 0x00010002u, "Reading /p/pubring.pgp: the file ends too early");
    EXPECT_EQ(RunExitHandler(ui, "Joe", &e, c.dirs).Status, exit_status::FatalError);
    // In both cases that succeed, the last directory is the one that took the report. The box
    // gives the full path unless that directory is also the first one, the current directory; then
    // the bare file name is enough.
    EXPECT_EQ(ErrorBoxText(c.written ? JoinPath(c.dirs.back(), "ERR.LOG") : "", c.dirs[0]), c.box);
    EXPECT_EQ(std::filesystem::exists(other + "/ERR.LOG"), c.written) << c.box;
  }
}

// A null error pointer marks an ordinary end. The cursor is hidden first to show that the handler
// turns it on again here as well.
TEST_F(StartupTest, NormalEndWritesNoReport) {
  con.CursorOff();
  EXPECT_EQ(RunExitHandler(ui, "Joe", nullptr, dir.Path()).Status, exit_status::Done);
  EXPECT_FALSE(std::filesystem::exists(dir.File("ERR.LOG")));
  EXPECT_TRUE(con.CursorVisible());
}

// A current directory on a full disk: no empty or partial ERR.LOG is left there, the
// report goes whole to the next directory, and the box names that one.
TEST_F(StartupTest, FullDiskLeavesNoEmptyReportAndTheBoxNamesTheOneWritten) {
  testutil::FullDisk full;
  if (!full.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // Filled before the handler runs, so that the write itself fails although the directory exists
  // and can be opened.
  full.Fill();
  const std::string other = dir.File("other");
  std::filesystem::create_directory(other);
  con.GotoXY(1, 3);
  con.WriteText("Encrypting the message");
  term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);
  const RunTimeError e(101, 0x00010002u, "cannot write WENDAX.TMP: No space left on device");
  EXPECT_EQ(RunExitHandler(ui, "Joe", &e, {full.Path(), other}).Status, exit_status::FatalError);
  EXPECT_EQ(full.Others(), std::vector<std::string>{});
  std::ifstream in(other + "/ERR.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("\r\nEncrypting the message\r\n"), std::string::npos);
  EXPECT_NE(log.find(" Operation: cannot write WENDAX.TMP"), std::string::npos);
  // The whole listing is compared, not just the report's presence, so a temporary file left beside
  // it would show up.
  EXPECT_EQ(std::vector<std::string>{"ERR.LOG"},
            [&] {
              std::vector<std::string> names;
              for (const auto& f : std::filesystem::directory_iterator(other))
                names.push_back(f.path().filename().string());
              return names;
            }());
  // An older report on the full disk stays as it was.
  std::filesystem::remove(other + "/ERR.LOG");
  // The old report needs room to be written, so the filler is removed and the disk filled again
  // afterwards. The second run must then fail to write there without first truncating what is
  // already present.
  std::filesystem::remove(full.File("fill"));
  std::ofstream(full.File("ERR.LOG")) << "old\n";
  full.Fill();
  term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);
  EXPECT_EQ(RunExitHandler(ui, "Joe", &e, {full.Path(), other}).Status, exit_status::FatalError);
  EXPECT_EQ(full.Others(), std::vector<std::string>{"ERR.LOG"});
  std::ifstream old(full.File("ERR.LOG"));
  std::string first;
  std::getline(old, first);
  EXPECT_EQ(first, "old");
  EXPECT_TRUE(std::filesystem::exists(other + "/ERR.LOG"));
}

// An operation that cleared the screen for PGP and failed before PGP wrote anything:
// the capture is the screen it was started from, not an empty one.
TEST_F(StartupTest, ReportOfAnOperationThatClearedTheScreenShowsTheScreenBefore) {
  con.GotoXY(1, 5);
  con.WriteText("Sign message");
  // The order matters: the text is saved before the region is widened and cleared, and the report
  // must fall back on that saved screen because the live one is empty.
  con.SaveScreen();
  con.SetRegion(1, 1, ScreenCols, ScreenRows);
  con.ClearRegion();
  term.Push(InputEvent::Key(key::Enter), clock.NowMs() + 10);
  const RunTimeError e(101, 0x00010002u, "cannot write WENDAX.TMP: No space left on device");
  const std::string other = dir.File("other");
  std::filesystem::create_directory(other);
  EXPECT_EQ(RunExitHandler(ui, "Joe", &e, {dir.File("gone"), other}).Status, exit_status::FatalError);
  std::ifstream in(other + "/ERR.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("\r\nSign message\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The start screen says when the message's character set is one not known here (it is
// then shown as code page 437), and says nothing of a known one; a FIFO in the message's
// place is not read.
TEST_F(StartupTest, AnUnknownCharacterSetIsNamedInOneLine) {
  File("KNOWN.MSG", "\x01" "CHRS: UTF-8 4\r\nhello\r\n");
  File("ODD.MSG", "\x01" "chrs: X-MARTIAN 2\r\nhello\r\n");
  ASSERT_EQ(::mkfifo(dir.File("FIFO.MSG").c_str(), 0600), 0);
  ShowMessageCharset(ui, dir.File("KNOWN.MSG"), "CP437");
  ShowMessageCharset(ui, dir.File("FIFO.MSG"), "CP437");
  EXPECT_EQ(con.WhereY(), 1);
  ShowMessageCharset(ui, dir.File("ODD.MSG"), "CP437");
  EXPECT_EQ(RowTrimmed(1), "\xFE Unknown character set X-MARTIAN, shown as CP437");
  ShowMessageCharset(ui, dir.File("KNOWN.MSG"), "CP437");
  ShowMessageCharset(ui, dir.File("FIFO.MSG"), "KLINGON");
  EXPECT_EQ(RowTrimmed(2), "\xFE Unknown character set KLINGON, shown as CP437");
}

}  // namespace
}  // namespace wx
