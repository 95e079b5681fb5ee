// The launcher on a real pseudo-terminal, with the PGP test double as the child and the
// in-memory terminal typing keys and receiving frames.
#include "platform/child_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "doubles/pgp_double_script.h"
#include "doubles/test_terminal.h"
#include "platform/cp437.h"

namespace wx {
namespace {

using test::PgpDoublePath;
using test::PgpDoubleScript;
using test::ScopedTempDir;

// Gives one byte per cell, trailing blanks included, so a position found in the string is the
// column less one.
std::string RowText(const ScreenBuffer& s, int row) {
  std::string t;
  for (int col = 1; col <= ScreenCols; ++col) t += static_cast<char>(Cp437Shown(s.At(col, row).Ch));
  return t;
}

// A row of blanks gives an empty string: find_last_not_of returns npos, and npos + 1 wraps to 0.
std::string Trimmed(const std::string& s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Takes code page 437 bytes, one cell each, with columns and rows counted from 1. The text must
// fit in the row, as nothing wraps; the ruler's 80 characters from column 1 just fill it. The
// unsigned char keeps bytes such as 0xC4 from turning negative.
void WriteText(ScreenBuffer& s, int col, int row, const std::string& text, uint8_t attr) {
  for (unsigned char c : text) s.At(col++, row) = Cell{Cp437ToUnicode(c), attr};
}

// The top of an execution view: a title, the command, a ruler; the cursor below it.
ScreenBuffer ExecutionView() {
  ScreenBuffer s;
  WriteText(s, 1, 1, "Checking signature", 0x0F);
  WriteText(s, 1, 2, "Executing: pgp message", 0x07);
  WriteText(s, 1, 3, std::string(80, '\xC4'), 0x09);
  s.Cursor.Col = 1;
  s.Cursor.Row = 4;
  return s;
}

// Looks at each row by itself, so a text that wraps onto a second row is not found.
bool ScreenShows(const ScreenBuffer& s, const std::string& text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (RowText(s, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A user at the terminal: types the answer to each prompt once the screen shows it, so
// that nothing is typed before the child asks, however slowly it starts.
class UserAtPrompt : public Terminal {
 public:
  // Answers are used in the order given: a later prompt is not looked for until those before it
  // have been seen.
  void Answer(const std::string& prompt, std::vector<InputEvent> keys) {
    answers_.push_back({prompt, std::move(keys)});
  }
  // Releases the keys for the front prompt as soon as a frame shows it. The answer is then
  // dropped, so a prompt that stays on the screen is not answered twice. The loop lets one frame
  // that already shows several prompts release all their answers.
  void Present(const ScreenBuffer& screen) override {
    presented_ = screen;
    while (!answers_.empty() && ScreenShows(screen, answers_.front().prompt)) {
      typing_.insert(typing_.end(), answers_.front().keys.begin(), answers_.front().keys.end());
      answers_.pop_front();
    }
  }
  // Returns at once when nothing is typed and ignores the timeout.
  bool ReadEvent(InputEvent& event, int) override {
    if (typing_.empty()) return false;
    event = typing_.front();
    typing_.pop_front();
    return true;
  }
  // Drops keys already released but keeps the answers still waiting for their prompts.
  void DiscardInput() override { typing_.clear(); }
  bool MousePresent() const override { return false; }
  // True once each prompt has been seen and each of its keys has been read or discarded.
  bool AnsweredAll() const { return answers_.empty() && typing_.empty(); }

 private:
  struct Prompted {
    std::string prompt;
    std::vector<InputEvent> keys;
  };
  std::deque<Prompted> answers_;
  std::deque<InputEvent> typing_;
  ScreenBuffer presented_;
};

// Uses each byte as its own Unicode value, so the text should be plain ASCII. Keys without a
// character, such as Enter, go in the second argument and follow the text.
std::vector<InputEvent> Typed(const std::string& text, std::vector<InputEvent> then = {}) {
  std::vector<InputEvent> keys;
  for (unsigned char c : text) {
    InputEvent e = InputEvent::Key(key::Char(c));
    e.Unicode = c;
    keys.push_back(e);
  }
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

// The order of the members matters: script is built from dir's path and terminal from clock, so
// each must come after what it uses. The screen carries over from one run to the next within a
// test unless the test sets it again.
class ChildLauncherTest : public ::testing::Test {
 protected:
  ChildResult Run(const std::vector<std::string>& args = {}) {
    return RunChild(PgpDoublePath(), args, screen, terminal);
  }
  ChildResult RunWithUser() { return RunChild(PgpDoublePath(), {}, screen, user); }

  ScopedTempDir dir;
  PgpDoubleScript script{dir.Path()};
  TestClock clock;
  TestTerminal terminal{clock};
  UserAtPrompt user;
  ScreenBuffer screen = ExecutionView();
};

TEST_F(ChildLauncherTest, OutputAppearsBelowWhatWasOnTheScreen) {
  script.Print("Pretty Good Privacy(tm) 2.6.3i").Print("File has signature.");
  const ScreenBuffer before = screen;
  const ChildResult r = Run();
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Error, 0);
  // The title, command and ruler must keep both characters and attributes; ASSERT stops at the
  // first cell that differs.
  for (int row = 1; row <= 3; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      ASSERT_EQ(screen.At(col, row), before.At(col, row)) << col << "," << row;
    }
  }
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "Pretty Good Privacy(tm) 2.6.3i");
  EXPECT_EQ(Trimmed(RowText(screen, 5)), "File has signature.");
  EXPECT_EQ(screen.At(1, 4).Attr, 0x07);
  // The child began in row 4 and ended two lines, which leaves the cursor at the start of row 6.
  EXPECT_EQ(screen.Cursor.Row, 6);
  EXPECT_EQ(screen.Cursor.Col, 1);
  // What the terminal shows last is the final screen.
  EXPECT_EQ(terminal.Presented().Cells, screen.Cells);
}

TEST_F(ChildLauncherTest, LongOutputScrollsTheWholeScreen) {
  for (int i = 1; i <= 30; ++i) script.Print("line " + std::to_string(i));
  ASSERT_EQ(Run().Status, 0);
  // 3 rows of ours and 30 of the child's, the cursor on an empty last row: 9 rows
  // went off the top, ours first.
  EXPECT_EQ(Trimmed(RowText(screen, 1)), "line 7");
  EXPECT_EQ(Trimmed(RowText(screen, 24)), "line 30");
  EXPECT_EQ(Trimmed(RowText(screen, 25)), "");
  EXPECT_EQ(screen.Cursor.Row, 25);
}

// With row 2 as the first shown row, the child's screen is rows 2 to 25 of ours, and its size must
// say 24 so that it lays out its output for what can be seen.
TEST_F(ChildLauncherTest, OnA24RowTerminalTheChildGetsTheRowsBelowTheTitle) {
  terminal.SetFirstShownRow(2);
  const ScreenBuffer before = screen;
  script.LogTty();
  for (int i = 1; i <= 30; ++i) script.Print("line " + std::to_string(i));
  ASSERT_EQ(Run().Status, 0);
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].tty, "rows=24 cols=80 icanon=1 echo=1 isig=1");
  // The title row stays as it was; the child's 24 rows scroll below it.
  for (int col = 1; col <= ScreenCols; ++col) ASSERT_EQ(screen.At(col, 1), before.At(col, 1));
  EXPECT_EQ(Trimmed(RowText(screen, 2)), "line 8");
  EXPECT_EQ(Trimmed(RowText(screen, 24)), "line 30");
  EXPECT_EQ(Trimmed(RowText(screen, 25)), "");
  EXPECT_EQ(screen.Cursor.Row, 25);
}

TEST_F(ChildLauncherTest, BadSignatureLineIsInTheCellsWhereThePgpPrintedIt) {
  script.Print("File has signature.  Public key is required to check signature.")
      .Print("")
      .Print("WARNING: Bad signature, doesn't match file contents!")
      .Print("")
      .Print("Bad signature from user \"Ann Example <ann@example.org>\".")
      .Print("Signature made 1996/03/02 12:00 GMT")
      .Exit(1);
  EXPECT_EQ(Run().Status, 1);
  // The child starts in row 4 and the two empty lines take a row each, so its fifth line is in row
  // 8.
  const std::string row = RowText(screen, 8);
  // Position 0 means the text starts in column 1, with nothing before it.
  EXPECT_EQ(row.find("Bad signature from"), 0u);
  EXPECT_EQ(Trimmed(row), "Bad signature from user \"Ann Example <ann@example.org>\".");
  EXPECT_EQ(Trimmed(RowText(screen, 9)), "Signature made 1996/03/02 12:00 GMT");
}

TEST_F(ChildLauncherTest, ExitStatusIsReturned) {
  // 255 is the highest status a process can exit with, and it must stay distinct from the -1 of a
  // failed start.
  for (int code : {0, 3, 255}) {
    // The script is cleared and the screen rebuilt for each code, so that each pass sees a single
    // run and starts below a fresh title.
    script.Reset();
    script.Print("exiting").Exit(code);
    screen = ExecutionView();
    const ChildResult r = Run();
    EXPECT_EQ(r.Status, code);
    EXPECT_EQ(r.Error, 0);
    ASSERT_EQ(script.Runs().size(), 1u);
    EXPECT_EQ(script.Runs()[0].exitCode, code);
  }
}

TEST_F(ChildLauncherTest, AFailedStartGivesMinusOneWithErrnoAndLeavesTheScreen) {
  // Without any execute bit, exec fails with EACCES for root as well.
  const std::string notExecutable = dir.File("PGP.EXE");
  // The contents would run as a script, so the missing execute permission alone makes the start
  // fail.
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
  struct Case {
    std::string program;
    int error;
  };
  // The errors are those exec gives: ENOENT for a missing or empty path, EACCES for a file without
  // execute permission or a directory, ENOTDIR when a plain file stands where a directory is
  // needed.
  const Case cases[] = {
      {dir.File("no-such-program"), ENOENT},
      {dir.File("no-such-dir/pgp"), ENOENT},
      {"", ENOENT},
      {notExecutable, EACCES},
      {dir.Path(), EACCES},
      {notExecutable + "/pgp", ENOTDIR},
  };
  const ScreenBuffer before = screen;
  for (const Case& c : cases) {
    const ChildResult r = RunChild(c.program, {"-kv"}, screen, terminal);
    EXPECT_EQ(r.Status, -1) << c.program;
    EXPECT_EQ(r.Error, c.error) << c.program << ": " << strerror(r.Error);
    // Nothing may be drawn and the cursor may not move, so the caller can put its own message on
    // the untouched screen.
    EXPECT_EQ(screen.Cells, before.Cells);
    EXPECT_EQ(screen.Cursor, before.Cursor);
  }
}

TEST_F(ChildLauncherTest, ArgumentsEnvironmentAndTerminalAreAsTheChildExpects) {
  const std::string work = dir.File("WENDAX.TMP");
  std::ofstream(work, std::ios::binary) << "Hello\r\nWorld\r\n";
  setenv("WX_LAUNCHER_TEST", "passed on", 1);
  // TERM is set to something else on purpose: the child must be told xterm whatever our own
  // terminal is, while other variables pass through unchanged.
  setenv("TERM", "tmux-256color", 1);
  script.LogTty().LogEnv("TERM").LogEnv("WX_LAUNCHER_TEST");
  // Quotes, a semicolon, substitutions, a star and an empty argument would all be changed or lost
  // if a shell or a joined command line came between; each must arrive as one argument, byte for
  // byte.
  const std::vector<std::string> args = {
      "-sta", work, "-u", "Ann \"The Key\" Example; rm -rf / $(id) `id` *", "", "-o", "x y"};
  ASSERT_EQ(Run(args).Status, 0);
  unsetenv("WX_LAUNCHER_TEST");
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  // The program's path comes first, as argv[0], before the arguments given.
  std::vector<std::string> expected = {PgpDoublePath()};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(runs[0].args, expected);
  ASSERT_EQ(runs[0].files.size(), 1u);
  EXPECT_EQ(runs[0].files[0].first, work);
  EXPECT_EQ(runs[0].files[0].second, "Hello\r\nWorld\r\n");
  EXPECT_EQ(runs[0].tty, "rows=25 cols=80 icanon=1 echo=1 isig=1");
  EXPECT_EQ(runs[0].env, (std::vector<std::string>{"TERM=xterm", "WX_LAUNCHER_TEST=passed on"}));
}

// The child starts clean whatever this process holds: no signal ignored or blocked, the
// leader of its own session and the foreground group of the pty, its terminal.
TEST_F(ChildLauncherTest, TheChildStartsInASessionOfItsOwnWithCleanSignals) {
  const std::string report = dir.File("state");
  struct sigaction ignore {};
  struct sigaction oldPipe {};
  // An ignored signal and a blocked one both survive exec, unlike a handler, so the child would
  // inherit them if the launcher did not reset them.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &oldPipe), 0);
  sigset_t usr1;
  sigset_t oldMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &usr1, &oldMask), 0);
  // The C library's own signal 32, ignored as a parent started through posix_spawn (a
  // make) hands it on; only the kernel's sigaction sets it.
  struct {
    uintptr_t handler, flags, restorer;
    uint64_t mask;
  } kernelIgnore{reinterpret_cast<uintptr_t>(SIG_IGN), 0, 0, 0}, kernelOld{};
  ASSERT_EQ(syscall(SYS_rt_sigaction, 32, &kernelIgnore, &kernelOld, sizeof(uint64_t)), 0);
  // The shell's own state, read from /proc by the shell itself before it starts
  // anything (a shell waiting for a command it started blocks every signal meanwhile).
  const std::string script =
      "exec 3>'" + report + "'; read -r stat < /proc/$$/stat; "
      "while read -r line; do case $line in SigBlk*|SigIgn*) echo \"$line\" >&3;; esac; "
      "done < /proc/$$/status; echo \"$stat\" >&3; tty >&3";
  // Here script is the local command line, which hides the fixture's member of that name; a shell
  // runs in place of the PGP double.
  const ChildResult r = RunChild("/bin/sh", {"-c", script}, screen, terminal);
  // This process gets its signals back before the first check on the result, since an ASSERT that
  // fails leaves the test at once.
  syscall(SYS_rt_sigaction, 32, &kernelOld, nullptr, sizeof(uint64_t));
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  ASSERT_EQ(r.Status, 0);
  std::ifstream in(report);
  std::string blk, ign, stat, tty;
  // The order follows the report: the status file lists SigBlk before SigIgn, then come the saved
  // stat line and the output of tty.
  std::getline(in, blk);
  std::getline(in, ign);
  std::getline(in, stat);
  std::getline(in, tty);
  // Signal n is bit n - 1 of the mask, so signal 32 left ignored would show as 80000000 and
  // SIGPIPE, 13, as 1000.
  EXPECT_EQ(ign, "SigIgn:\t0000000000000000");
  EXPECT_EQ(blk, "SigBlk:\t0000000000000000");
  // pid (comm) state ppid pgrp session tty_nr tpgid: its own session and group, in front.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0, ttyNr = 0, tpgid = 0;
  fields >> state >> ppid >> pgrp >> session >> ttyNr >> tpgid;
  // The stat line begins with the pid, and stol stops at the blank after it.
  const long pid = std::stol(stat);
  EXPECT_EQ(session, pid);
  EXPECT_EQ(pgrp, pid);
  EXPECT_EQ(tpgid, pid);
  // Zero here would mean that the child has no controlling terminal.
  EXPECT_NE(ttyNr, 0);
  EXPECT_EQ(tty.rfind("/dev/pts/", 0), 0u) << tty;
}

// The phrase must reach the child, which its recorded input proves, and must not reach the screen,
// as the terminal does not echo while it is read.
TEST_F(ChildLauncherTest, PassPhraseTypedAtThePromptReachesTheChildUnseen) {
  script.Print("You need a pass phrase to unlock your RSA secret key.")
      .ReadPassPhrase("Enter pass phrase: ")
      .Print("Pass phrase is good.");
  user.Answer("Enter pass phrase:", Typed("my secret words", {InputEvent::Key(key::Enter)}));
  ASSERT_EQ(RunWithUser().Status, 0);
  EXPECT_TRUE(user.AnsweredAll());
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].inputs, (std::vector<std::string>{"my secret words"}));
  EXPECT_EQ(Trimmed(RowText(screen, 5)), "Enter pass phrase:");
  EXPECT_EQ(Trimmed(RowText(screen, 6)), "Pass phrase is good.");
  // The whole screen is searched, not just the prompt's row, so an echo that landed elsewhere
  // would be found too.
  for (int row = 1; row <= ScreenRows; ++row) {
    EXPECT_EQ(RowText(screen, row).find("words"), std::string::npos) << row;
  }
}

TEST_F(ChildLauncherTest, TypedLineIsEchoedByTheTerminalAndKeysArriveEncoded) {
  script.ReadLine("Enter new file name: ").ReadLine("Key: ");
  user.Answer("Enter new file name:", Typed("a.txt", {InputEvent::Key(key::Enter)}));
  // Up and F1 go to the child as the sequences ESC [ A and ESC O P; Enter ends the line and is not
  // part of what was read.
  user.Answer("Key:",
              {InputEvent::Key(key::Up), InputEvent::Key(key::F1), InputEvent::Key(key::Enter)});
  ASSERT_EQ(RunWithUser().Status, 0);
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].inputs, (std::vector<std::string>{"a.txt", "\x1b[A\x1bOP"}));
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "Enter new file name: a.txt");
  EXPECT_EQ(Trimmed(RowText(screen, 5)), "Key: ^[[A^[OP");  // the echo shows ESC as ^[
}

TEST_F(ChildLauncherTest, ColoursOfTheChildAreMapped) {
  script.Print("\x1b[1;33mWARNING:\x1b[0m plain \x1b[44;37mblue\x1b[0m");
  ASSERT_EQ(Run().Status, 0);
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "WARNING: plain blue");
  // Bold yellow becomes 0x0E, bright (8) plus the attribute's yellow (6). After the reset "plain"
  // in column 10 is 0x07 again, and "blue" in column 16 is 0x17: blue background 1, white text 7.
  EXPECT_EQ(screen.At(1, 4).Attr, 0x0E);
  EXPECT_EQ(screen.At(10, 4).Attr, 0x07);
  EXPECT_EQ(screen.At(16, 4).Attr, 0x17);
}

// Bad input from the child: every run returns, and the cells are those of a sane screen.

TEST_F(ChildLauncherTest, ChildThatNeverEndsStopsOnCtrlC) {
  script.Print("Waiting forever").Hang();
  user.Answer("Waiting forever", {InputEvent::Key(key::Ctrl('c'), false, true)});
  const ChildResult r = RunWithUser();
  // A child ended by a signal gives 128 plus its number, as a shell reports it: 130 for SIGINT.
  EXPECT_EQ(r.Status, 128 + SIGINT);
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "Waiting forever");
  // The terminal echoes the key as ^C where the cursor stood, at the start of the row below the
  // child's line.
  EXPECT_EQ(RowText(screen, 5).substr(0, 2), "^C");
}

TEST_F(ChildLauncherTest, KeysStillReachAChildThatFloodsTheScreen) {
  user.Answer("flooding", {InputEvent::Key(key::Ctrl('c'), false, true)});
  // The output of yes has no end, so the run returns only if the launcher still reads keys while
  // output keeps coming.
  const ChildResult r = RunChild("/usr/bin/yes", {"flooding"}, screen, user);
  EXPECT_EQ(r.Status, 128 + SIGINT);
  EXPECT_EQ(Trimmed(RowText(screen, 1)).substr(0, 8), "flooding");
}

TEST_F(ChildLauncherTest, ChildThatClosesThePtyEarly) {
  // The child goes on after closing the terminal: the end of the pty must not be taken for the end
  // of the child, or the status 5 would be lost.
  script.Print("closing the terminal").CloseTty().Sleep(200).Exit(5);
  const ChildResult r = Run();
  EXPECT_EQ(r.Status, 5);
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "closing the terminal");
  EXPECT_EQ(script.Runs().at(0).exitCode, 5);
}

TEST_F(ChildLauncherTest, GrandchildHoldingThePtyDoesNotHoldTheLauncher) {
  // The grandchild inherits the pty and keeps it open long after its parent ends, so waiting for
  // the pty to close would hold up the launcher.
  script.Grandchild(30000).Print("parent done").Exit(0);
  const ChildResult r = Run();
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(Trimmed(RowText(screen, 4)), "parent done");
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].grandchildren.size(), 1u);
  const pid_t grandchild = runs[0].grandchildren[0];
  // Still running, still holding the pty: the launcher did not wait for the pty's end.
  char held[256] = {};
  const std::string fd = "/proc/" + std::to_string(grandchild) + "/fd/1";
  // readlink adds no terminating zero; the zeroed buffer and the byte held back keep the string
  // ended.
  EXPECT_GT(readlink(fd.c_str(), held, sizeof held - 1), 0);
  EXPECT_EQ(std::string(held).rfind("/dev/pts/", 0), 0u) << held;
  // Nothing else here ends the grandchild, which would otherwise run on after the test.
  kill(grandchild, SIGKILL);
}

TEST_F(ChildLauncherTest, GarbageFromTheChildLeavesSaneCells) {
  // Mixes bytes that are not UTF-8, unknown control sequences, a title string, a device control
  // string and character set changes. None may swallow the text that follows or leave a colour
  // behind.
  script.Write("\xff\xfe ok \xc3( \x1b[?9999h\x1b]0;title\a\x1bP+q544e\x1b\\\x1b[99;99;99z")
      .Write("\x1b[200~\x1b(0\x1b(B\x1b[4i after")
      .Print("")
      .Print("next line");
  ASSERT_EQ(Run().Status, 0);
  const std::string row = Trimmed(RowText(screen, 4));
  // 0xFF and 0xFE can never occur in UTF-8, and each shows as one question mark.
  EXPECT_EQ(row.substr(0, 6), "?? ok ");
  EXPECT_NE(row.find("after"), std::string::npos) << row;
  EXPECT_EQ(Trimmed(RowText(screen, 5)), "next line");
  for (int row = 4; row <= 5; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      EXPECT_EQ(screen.At(col, row).Attr, 0x07) << col << "," << row;
      // Codes below 0x20 would be control characters; whatever the child sends, each cell must
      // show something from the blank upwards.
      EXPECT_GE(Cp437Shown(screen.At(col, row).Ch), 0x20) << col << "," << row;
    }
  }
}

TEST_F(ChildLauncherTest, SuccessiveRunsFollowTheirPartOfTheScript) {
  // NextRun starts the part for the next run, so one script can tell successive starts of the
  // double apart.
  script.Print("first").Exit(2).NextRun().Print("second").Exit(4);
  EXPECT_EQ(Run().Status, 2);
  EXPECT_EQ(Run().Status, 4);
  EXPECT_EQ(Run().Status, 4);  // the last part serves every later run
  EXPECT_EQ(script.Runs().size(), 3u);
}

}  // namespace
}  // namespace wx
