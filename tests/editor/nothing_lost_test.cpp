// Nothing the viewer holds or saves is lost: long texts are held whole, long lines keep
// every character, and a save that cannot be made leaves the file exactly as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "editor_fixture.h"
#include "testutil/file_size_limit.h"

namespace wx {
namespace {

using testutil::DosText;

class EditorNothingLostTest : public test::EditorFixture {
 protected:
  // Names in the message's directory other than the message and the keyring: what a save
  // left behind.
  std::vector<std::string> Leftovers(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory)) {
      const std::string n = e.path().filename().string();
      if (n != "TEST.MSG" && n != "PUBRING.PGP" && n != "ro") names.push_back(n);
    }
    return names;
  }
};

TEST_F(EditorNothingLostTest, FifteenHundredLinesAreShownAndSavedWhole) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 1500; ++i) lines.push_back("line number " + std::to_string(i));
  WriteMessage(lines);
  Play({K(key::End)});
  EditAndLook();
  EXPECT_EQ(Counter().substr(0, 4), "1500");
  EXPECT_EQ(TextRow(23), Padded("line number 1500"));

  EditThenLeave({K(key::PgDn), K(key::Ins)}, 'y');
  lines.insert(lines.begin() + 23, "");
  ASSERT_EQ(lines.size(), 1501u);
  EXPECT_EQ(Message(), DosText(lines));
}

// A text too long for the counter's three-digit fields: the counter still shows the
// right numbers and keeps to the bottom edge, whose corner stays; when it narrows again
// nothing of the wider one is left behind.
TEST_F(EditorNothingLostTest, TheCounterOfAHugeTextKeepsToTheBottomEdge) {
  const std::vector<std::string> lines(123456, "x");
  WriteMessage(lines);
  Play({K(key::End)});
  EditAndLook();
  const std::string edge = Shown(25);
  EXPECT_EQ(edge.substr(79), "\xD9") << edge;
  EXPECT_NE(edge.find("123456/123456"), std::string::npos) << edge;
  EXPECT_EQ(edge.find("123456/123456") + 13, 79u) << edge;

  Play({K(key::End), K(key::Home)});
  EditAndLook();
  const std::string back = Shown(25);
  EXPECT_EQ(back.substr(69), "  1/123456\xD9") << back;
  EXPECT_EQ(back.substr(67, 2), "\xC4\xC4") << back;
  EXPECT_EQ(back.substr(2, 65), StatusKeys) << back;
}

TEST_F(EditorNothingLostTest, ALongLineWithoutBlanksKeepsEveryCharacter) {
  std::string line;
  for (int i = 0; i < 200; ++i) line.push_back(static_cast<char>('!' + i % 90));
  WriteMessage({"before", line, "after"});
  EditAndLook();
  EXPECT_EQ(TextRow(2), line.substr(0, 79));
  EXPECT_EQ(TextRow(3), line.substr(79, 79));
  EXPECT_EQ(TextRow(4), Padded(line.substr(158)));
  EditThenLeave({K(key::Del)}, 'y');
  EXPECT_EQ(Message(), DosText({line, "after"}));
}

// A Ctrl-Z inside the text is an ordinary character, shown and saved as it stands; CR
// alone ends a line as CR LF and LF do, and a save keeps CR. Only the file's last bytes
// are its end-of-file mark, not shown, and saved again where they were.
TEST_F(EditorNothingLostTest, CtrlZInsideAndCrOnlyLinesAreViewedAndSavedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string secondRow;  // what the viewer shows on its second text row
    std::string saved;      // after the first line is deleted and the text saved
  } cases[] = {
      {"Ctrl-Z in the middle",
       "one\r\ntwo\x1a"
       "three\r\n--- tear\r\n * Origin: o\r\n",
       "two\x1a"
       "three",
       "two\x1a"
       "three\r\n--- tear\r\n * Origin: o\r\n"},
      {"Ctrl-Z in the middle and at the end", "one\r\n\x1a\r\nlast\r\n\x1a", "\x1a",
       "\x1a\r\nlast\r\n\x1a"},
      {"CR-only lines", "one\rtwo\rthree\r", "two", "two\rthree\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(message, c.bytes);
    EditAndLook();
    EXPECT_EQ(TextRow(2), Padded(c.secondRow));
    EditThenLeave({K(key::Del)}, 'y');
    EXPECT_EQ(Message(), c.saved);
    EXPECT_TRUE(Leftovers(dir.Path()).empty());
  }
}

TEST_F(EditorNothingLostTest, SavingKeepsPermissionsLineEndsAndLinks) {
  testutil::WriteBytes(message, "one\ntwo\n");
  ::chmod(message.c_str(), 0640);
  const std::string link = dir.File("LINK.MSG");
  std::filesystem::create_symlink(message, link);
  Play({K(key::Del), K(key::Esc), Ch('y')});
  Edit(1, link);
  EXPECT_EQ(Message(), "two\n");
  struct stat st {};
  ASSERT_EQ(::stat(message.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(EditorNothingLostTest, AFullDiskLeavesTheFileAndSaysSo) {
  std::vector<std::string> lines(40, std::string(60, 'm'));
  WriteMessage(lines);
  const std::string before = Message();
  Play({K(key::Ins), K(key::Esc), Ch('y')});
  testutil::WithFileSizeLimit(100, [&] { StopWaiting([&] { Edit(); }); });
  EXPECT_TRUE(ShownSomewhere("Could not save ")) << Shown(12);
  EXPECT_TRUE(ShownSomewhere("TEST.MSG: File too large")) << Shown(12);
  EXPECT_EQ(Message(), before);
  EXPECT_TRUE(Leftovers(dir.Path().string()).empty());
}

TEST_F(EditorNothingLostTest, AReadOnlyDirectoryLeavesTheFileAndSaysSo) {
  const std::string ro = dir.File("ro");
  std::filesystem::create_directory(ro);
  const std::string file = ro + "/TEST.MSG";
  testutil::WriteBytes(file, DosText({"keep", "me"}));
  ::chmod(file.c_str(), 0644);
  ::chmod(ro.c_str(), 0555);
  ::chmod(dir.Path().c_str(), 0755);
  // Root writes anywhere: the save then runs as nobody, in a child of the test.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    Play({K(key::Del), K(key::Esc), Ch('y')});
    bool waited = false;
    try {
      term.SetIdleLimitMs(1000);
      Edit(1, file);
    } catch (const ScriptExhausted&) {
      waited = true;
    }
    const bool told = waited && ShownSomewhere("Could not save ") &&
                      ShownSomewhere("TEST.MSG: Permission denied");
    ::_exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(ro.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the box";
  EXPECT_EQ(testutil::ReadBytes(file), DosText({"keep", "me"}));
  EXPECT_TRUE(Leftovers(ro).empty());
}

// A message without write permission is not replaced, as no other rewrite of the
// message replaces it: the user is told and the file stays, also for the superuser.
TEST_F(EditorNothingLostTest, AReadOnlyMessageIsLeftAndTheUserTold) {
  WriteMessage({"keep", "me"});
  ::chmod(message.c_str(), 0444);
  Play({K(key::Del), K(key::Esc), Ch('y')});
  StopWaiting([&] { Edit(); });
  EXPECT_TRUE(ShownSomewhere("TEST.MSG: Permission denied")) << Shown(12);
  ::chmod(message.c_str(), 0644);
  EXPECT_EQ(Message(), DosText({"keep", "me"}));
  EXPECT_TRUE(Leftovers(dir.Path().string()).empty());
}

// Another program truncates, rewrites or replaces the message while it is shown: the
// viewer goes on (the rows the file lost show as blanks), says so at once, and a save
// leaves the file as the other program made it, with a box that says why.
TEST_F(EditorNothingLostTest, AMessageChangedWhileShownIsToldAndNotSavedOver) {
  struct Case {
    const char* name;
    std::function<void()> meddle;
  } cases[] = {
      {"truncated", [&] { ASSERT_EQ(::truncate(message.c_str(), 10), 0); }},
      {"rewritten", [&] { testutil::WriteBytes(message, DosText({"the other program's"})); }},
      {"replaced",
       [&] {
         testutil::WriteBytes(message + ".new", DosText({"new"}));
         ASSERT_EQ(::rename((message + ".new").c_str(), message.c_str()), 0);
       }},
  };
  std::vector<std::string> lines;
  for (int i = 1; i <= 3000; ++i) lines.push_back("line number " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMessage(lines);
    bool done = false, told = false;
    term.OnPresent([&](const ScreenBuffer&) {
      told = told || ShownSomewhere("Changed by another program: ");
      if (done || !ShownSomewhere("line number 1 ")) return;
      done = true;
      ::usleep(20000);  // past the clock step of file times
      c.meddle();
    });
    // End draws the last rows (in the truncated file, pages it no longer has); the box
    // that tells comes then, and takes the blank.
    Play({K(key::End), Ch(' '), K(key::Ins), K(key::Esc), Ch('y')});
    StopWaiting([&] { Edit(); });
    term.OnPresent(nullptr);
    EXPECT_TRUE(done);
    EXPECT_TRUE(told);
    EXPECT_TRUE(ShownSomewhere("Not saved, changed by another program: ")) << Shown(12);
    EXPECT_NE(Message(), DosText(lines));
    EXPECT_TRUE(Leftovers(dir.Path().string()).empty());
  }
}

}  // namespace
}  // namespace wx
