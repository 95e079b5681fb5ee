// wendax as a Linux program, in a real terminal (tmux): the exit status of each way a run
// can end and the one line on standard error once the terminal is back; the size notice
// that can be left; terminals without colours, cursor addressing or mouse (TERM=dumb,
// TERM=vt100, NO_COLOR), read as the byte stream the program wrote; file names in a UTF-8
// and in a latin-1 locale; --help and --version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;
using test::Shell;
using test::TmuxSession;

class LinuxProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(demo_.Ok());
  }
  std::string Dir() const { return demo_.Dir(); }
  // The shell command that runs wendax on `args` with `env` (VAR=value ... or env -u VAR)
  // in front; the shell stays so that the screen can be read afterwards.
  std::string Command(const std::string& args, const std::string& env = "",
                      const std::string& before = "") const {
    return before + "cd " + Dir() + " && env WENDAX_HOME=" + Dir() + " PGPPATH=" + Dir() +
           "/pgp " + env + " " + WX_WENDAX + " " + args + "; echo EXIT=$?; exec sh";
  }
  // The same, started only once the test has begun to record what the pane is sent.
  void StartRecorded(const std::string& args, const std::string& env, int rows = 25) {
    const std::string go = Dir() + "/GO";
    tmux_ = std::make_unique<TmuxSession>(
        Command(args, env, "while [ ! -e " + go + " ]; do sleep 0.02; done; "), 80, rows);
    tmux_->Tmux({"pipe-pane", "-t", "wx", "-o", "cat >> " + Dir() + "/bytes"});
    std::ofstream(go) << "";
  }
  std::string Bytes() const { return ReadFile(Dir() + "/bytes"); }
  // The pane as capture-pane -e gives it: the text with its SGR sequences.
  std::string CaptureWithAttributes() { return tmux_->Tmux({"capture-pane", "-p", "-e", "-t", "wx"}); }
  bool Shows(const std::string& text) { return tmux_->Capture().find(text) != std::string::npos; }

  test::DemoEnvironment demo_;
  std::unique_ptr<TmuxSession> tmux_;
};

// Every SGR parameter the program sent, and whether it turned on mouse reporting or the
// alternate screen.
struct SentSequences {
  std::set<int> sgr;
  bool mouse = false, alternate = false;
};

SentSequences Sent(const std::string& bytes) {
  SentSequences s;
  static const std::regex csi("\x1b\\[([0-9;?]*)([A-Za-z])");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), csi); it != std::sregex_iterator();
       ++it) {
    const std::string params = (*it)[1], final = (*it)[2];
    if (final == "h" && params.find("1000") != std::string::npos) s.mouse = true;
    if (final == "h" && params.find("1049") != std::string::npos) s.alternate = true;
    if (final != "m") continue;
    std::stringstream list(params);
    for (std::string p; std::getline(list, p, ';');) s.sgr.insert(p.empty() ? 0 : std::stoi(p));
  }
  return s;
}

bool AnyColour(const SentSequences& s) {
  for (int p : s.sgr)
    if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) return true;
  return false;
}

TEST_F(LinuxProgram, SizeNoticeLeftWithEscEndsWithStatus4) {
  for (const char* key : {"Escape", "q", "C-c"}) {
    tmux_ = std::make_unique<TmuxSession>(Command("NETMAIL.MSG FORCEMENU"), 80, 23);
    ASSERT_TRUE(tmux_->WaitForText("Please make the terminal at least 80 x 24 (it is 80 x 23)"))
        << tmux_->Capture();
    EXPECT_TRUE(Shows("Esc or Q quits"));
    tmux_->SendKeys({key});
    ASSERT_TRUE(tmux_->WaitForText("EXIT=4")) << key << "\n" << tmux_->Capture();
    EXPECT_TRUE(Shows("wendax: the terminal is 80 x 23; Wendax needs at least 80 x 24")) << key;
    EXPECT_FALSE(Shows("Please make the terminal")) << "the notice stays on the program's own screen";
  }
}

TEST_F(LinuxProgram, SizeNoticeGrownTo80x25GoesOn) {
  tmux_ = std::make_unique<TmuxSession>(Command("NETMAIL.MSG FORCEMENU"), 80, 23);
  ASSERT_TRUE(tmux_->WaitForText("Esc or Q quits"));
  tmux_->SendKeys({"x"});  // typed at the notice: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux_->Resize(80, 25);
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));
  EXPECT_FALSE(Shows("wendax:"));
}

struct ExitRow {
  const char* name;
  const char* args;
  const char* env;
  const char* shownFirst;  // the program's own screen says it first (a key goes on)
  int status;
  const char* line;  // on standard error, after "wendax: "; DIR is the demo directory
};

void PrintTo(const ExitRow& r, std::ostream* os) {
  *os << r.name;
}

class ExitStatusTable : public LinuxProgram, public testing::WithParamInterface<ExitRow> {};

TEST_P(ExitStatusTable, StatusAndOneLineOnStandardError) {
  const ExitRow& row = GetParam();
  std::filesystem::create_directories(Dir() + "/empty");
  std::string env = row.env;
  if (const size_t at = env.find("DIR"); at != std::string::npos) env.replace(at, 3, Dir());
  tmux_ = std::make_unique<TmuxSession>(Command(row.args, env));
  if (*row.shownFirst) {
    ASSERT_TRUE(tmux_->WaitForText(row.shownFirst)) << tmux_->Capture();
    tmux_->SendKeys({"Enter"});
  }
  const std::string exit = "EXIT=" + std::to_string(row.status);
  ASSERT_TRUE(tmux_->WaitForText(exit)) << tmux_->Capture();
  std::string line = std::string("wendax: ") + row.line;
  if (const size_t at = line.find("DIR"); at != std::string::npos) line.replace(at, 3, Dir());
  const std::vector<std::string> lines = tmux_->CaptureLines();
  // The line and the status are all that is left in the shell: the start-up screen was
  // the program's own.
  std::vector<std::string> said;
  for (std::string l : lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty()) said.push_back(l);
  }
  const std::vector<std::string> want = {line, exit};
  EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + std::min<size_t>(2, said.size())),
            want);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExitStatusTable,
    testing::Values(
        ExitRow{"MessageMissing", "NOSUCH.MSG FORCEMENU", "", "File ", 2, "DIR/NOSUCH.MSG: not found"},
        ExitRow{"MessageIsADirectory", "empty FORCEMENU", "", "File ", 2, "DIR/empty: not a regular file"},
        ExitRow{"NoPgpPath", "NETMAIL.MSG FORCEMENU", "PGPPATH= GNUPGHOME= HOME=DIR/empty",
                "Please set your PGPPATH", 3,
                "PGPPATH is not set"},
        ExitRow{"NoPgpProgram", "NETMAIL.MSG FORCEMENU", "PGPPATH=DIR/empty", "Couldn't locate", 3,
                "no PGP program (PGP.EXE or pgp) in DIR/empty"},
        ExitRow{"DumbTerminal", "NETMAIL.MSG FORCEMENU", "TERM=dumb", "", 1,
                "the terminal \"dumb\" cannot place the cursor"},
        ExitRow{"UnknownTerminal", "NETMAIL.MSG FORCEMENU", "TERM=no-such-terminal", "", 1,
                "the terminal \"no-such-terminal\" is not known to terminfo"}),
    [](const testing::TestParamInfo<ExitRow>& info) { return std::string(info.param.name); });

TEST_F(LinuxProgram, CrashSignalGivesItsStatusAndTheLineThatNamesErrLog) {
  tmux_ = std::make_unique<TmuxSession>(
      Command("NETMAIL.MSG FORCEMENU", "", "ulimit -c 0; "));
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  const std::string shell = tmux_->Query("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  children >> pid;  // env execs wendax
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  ASSERT_TRUE(tmux_->WaitForText("EXIT=" + std::to_string(128 + SIGSEGV))) << tmux_->Capture();
  EXPECT_TRUE(Shows("wendax: fatal error 204, see " + Dir() + "/ERR.LOG")) << tmux_->Capture();
  EXPECT_NE(ReadFile(Dir() + "/ERR.LOG").find("A runtime error 204 occured"), std::string::npos);
}

// Ended from outside, the run says so on standard error once the terminal is back.
TEST_F(LinuxProgram, EndSignalsGiveTheirStatusAndTheLineThatNamesThem) {
  for (const auto& [sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"},
                                  std::pair{SIGINT, "SIGINT"}}) {
    tmux_ = std::make_unique<TmuxSession>(Command("NETMAIL.MSG FORCEMENU"));
    ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
    const std::string shell = tmux_->Query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(tmux_->WaitForText("EXIT=" + std::to_string(128 + sig))) << tmux_->Capture();
    EXPECT_TRUE(Shows(std::string("wendax: ended by ") + name)) << tmux_->Capture();
    tmux_.reset();
  }
}

// A PGP killed outright is named as such, not left to its exit code alone.
TEST_F(LinuxProgram, APgpEndedByASignalIsReportedOnTheScreen) {
  const std::string pgp = Dir() + "/killed";
  std::filesystem::create_directories(pgp);
  std::ofstream(pgp + "/pgp") << "#!/bin/sh\necho 'PGP starts'\nkill -KILL $$\n";
  chmod((pgp + "/pgp").c_str(), 0755);
  std::ofstream(pgp + "/config.txt") << "MyName = \"Demo User\"\r\n";
  tmux_ = std::make_unique<TmuxSession>(Command("NETMAIL.MSG FORCEMENU", "PGPPATH=" + pgp));
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  const std::string before = ReadFile(Dir() + "/NETMAIL.MSG");
  tmux_->SendKeys({"s"});
  ASSERT_TRUE(tmux_->WaitForText("pgp was ended by SIGKILL")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0")) << tmux_->Capture();
  EXPECT_EQ(ReadFile(Dir() + "/NETMAIL.MSG"), before);
}

// PGP's errors inside the run were shown on the screen; a Quit afterwards is still 0.
TEST_F(LinuxProgram, QuitAfterAPgpErrorIsZero) {
  const std::string pgp = Dir() + "/failing";
  std::filesystem::create_directories(pgp);
  std::ofstream(pgp + "/pgp") << "#!/bin/sh\necho 'PGP says no'\nexit 3\n";
  chmod((pgp + "/pgp").c_str(), 0755);
  std::ofstream(pgp + "/config.txt") << "MyName = \"Demo User\"\r\n";
  tmux_ = std::make_unique<TmuxSession>(Command("NETMAIL.MSG FORCEMENU", "PGPPATH=" + pgp));
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"s"});
  ASSERT_TRUE(tmux_->WaitForText("PGP says no")) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0")) << tmux_->Capture();
  EXPECT_FALSE(Shows("wendax:"));
}

TEST_F(LinuxProgram, Vt100GetsNoColourNoMouseAndTheBarInReverseVideo) {
  StartRecorded("NETMAIL.MSG FORCEMENU", "TERM=vt100");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  EXPECT_FALSE(Shows("Mouse detected"));
  const std::string attributed = CaptureWithAttributes();
  EXPECT_NE(attributed.find("\x1b[7mEdi"), std::string::npos) << attributed;  // the bar
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));
  const SentSequences sent = Sent(Bytes());
  EXPECT_FALSE(AnyColour(sent));
  EXPECT_FALSE(sent.mouse);
  EXPECT_FALSE(sent.alternate);  // a VT100 has none
  EXPECT_TRUE(sent.sgr.count(7));
}

TEST_F(LinuxProgram, NoColorGetsNoColourButTheBarInReverseVideo) {
  StartRecorded("NETMAIL.MSG FORCEMENU", "NO_COLOR=1");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  EXPECT_TRUE(Shows("Mouse detected"));  // tmux reports a mouse
  tmux_->SendKeys({"Down"});
  const std::string attributed = CaptureWithAttributes();
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));
  // The bar on "Sign message", its hot letter bold inside it.
  EXPECT_TRUE(std::regex_search(attributed, std::regex("\x1b\\[[0-9;]*7mS(\x1b\\[[0-9;]*m)*ign message")))
      << attributed;
  const SentSequences sent = Sent(Bytes());
  EXPECT_FALSE(AnyColour(sent));
  EXPECT_TRUE(sent.mouse);
  EXPECT_TRUE(sent.alternate);
}

TEST_F(LinuxProgram, Utf8FileNameIsShownRight) {
  const std::string name = "Gr\xC3\xBC\xC3\x9F" "e.MSG";
  std::filesystem::copy_file(Dir() + "/NETMAIL.MSG", Dir() + "/" + name);
  tmux_ = std::make_unique<TmuxSession>(Command(name + " FORCEMENU"));
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"m"});  // the viewer's title is the file's name
  ASSERT_TRUE(tmux_->WaitForText(Dir() + "/" + name)) << tmux_->Capture();
  EXPECT_FALSE(Shows("\u251C")) << tmux_->Capture();  // no "Gr├╝├ƒe"
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu"));
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));
  // A missing one: the line on the screen, and the name as it is on standard error.
  tmux_ = std::make_unique<TmuxSession>(Command("X" + name + " FORCEMENU"));
  ASSERT_TRUE(tmux_->WaitForText("\u25A0 File " + Dir() + "/X" + name + " not found!"))
      << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText("wendax: " + Dir() + "/X" + name + ": not found"));
}

// A latin-1 locale (made with localedef in the test's directory): the screen is written
// in latin-1, frames in ASCII, and a latin-1 file name decoded and written back right.
TEST_F(LinuxProgram, Latin1LocaleGetsLatin1AndAsciiFrames) {
  const std::string locales = Dir() + "/locales";
  std::filesystem::create_directories(locales);
  int status = 0;
  Shell("localedef -i en_US -f ISO-8859-1 " + locales + "/en_US.ISO-8859-1 > /dev/null 2>&1",
        &status);
  if (status != 0) GTEST_SKIP() << "localedef cannot make a latin-1 locale here";
  const std::string name = "Gr\xFC\xDF" "e.MSG";
  std::filesystem::copy_file(Dir() + "/NETMAIL.MSG", Dir() + "/" + name);
  StartRecorded(name + " FORCEMENU", "LOCPATH=" + locales + " LC_ALL=en_US.ISO-8859-1");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  tmux_->SendKeys({"m"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tmux_->SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));
  const std::string bytes = Bytes();
  // The menu's frame, its title in another colour: "+=========Wendax Menu=========+".
  EXPECT_TRUE(std::regex_search(bytes, std::regex("\\+=+(\x1b\\[[0-9;]*m)*Wendax Menu(\x1b\\[[0-9;]*m)*=+\\+")));
  EXPECT_NE(bytes.find("Gr\xFC\xDF" "e.MSG"), std::string::npos);  // the title, in latin-1
  EXPECT_NE(bytes.find("* Located PGP in"), std::string::npos);
  EXPECT_EQ(bytes.find("\xE2\x95"), std::string::npos);  // no UTF-8 frame pieces
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos);      // no UTF-8 at all
}

TEST(LinuxProgramOptions, HelpAndVersionOnStandardOutput) {
  int status = -1;
  EXPECT_EQ(Shell(std::string(WX_WENDAX) + " --version < /dev/null 2>&1", &status), "wendax 1.0.0\n");
  EXPECT_EQ(status, 0);
  for (const char* option : {"--help", "-h", "/h", "?"}) {
    const std::string out = Shell(std::string(WX_WENDAX) + " '" + option + "' < /dev/null 2> /dev/null", &status);
    EXPECT_NE(out.find("Usage:  wendax MESSAGEFILE [FORCEMENU]"), std::string::npos) << option;
    EXPECT_EQ(status, 0) << option;
  }
}

}  // namespace
}  // namespace wx
