// What a fatal error tells: the DOS error number an errno becomes, the operation and file
// in ERR.LOG, and where ERR.LOG can go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/error_log.h"
#include "ui/error_report.h"
#include "support/error_texts.h"
#include "support/run_time_error.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

TEST(FatalError, ErrnoBecomesADosNumberWhoseTextFits) {
  struct Case {
    int err;
    int number;
    const char* text;
  } cases[] = {
      {ENOENT, 2, "File not found"},
      {ENOTDIR, 3, "Path not found"},
      {EACCES, 5, "File access denied"},
      {EISDIR, 5, "File access denied"},  // not 21 "Drive not ready"
      {ELOOP, 3, "Path not found"},
      {ENAMETOOLONG, 3, "Path not found"},
      {ENXIO, 15, "Invalid drive"},
      {ESPIPE, 25, "Seek error"},
      {ETXTBSY, 32, "Sharing violation"},
      {ENOSPC, 101, "Disk Write Error"},
      {EDQUOT, 101, "Disk Write Error"},
      {EIO, 100, "Disk Read Error"},
      // No DOS counterpart: the general failure, whatever the errno's value.
      {EHOSTUNREACH, 31, "General failure"},
      {ENOTSOCK, 31, "General failure"},
      {EOVERFLOW, 31, "General failure"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err), c.number) << std::strerror(c.err);
    EXPECT_EQ(RunTimeErrorText(DosErrorFromErrno(c.err)), c.text) << std::strerror(c.err);
  }
}

TEST(FatalError, TheReportNamesTheOperationWithTheSystemsText) {
  try {
    RaiseFileError(EISDIR, "Reading /home/joe/pgp/pubring.pgp");
    FAIL();
  } catch (const RunTimeError& e) {
    ErrorReportFacts facts;
    facts.Number = e.Number();
    facts.Operation = e.what();
    const auto lines = ErrorLogLines(facts);
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(lines[44], " Error: File access denied");
    EXPECT_EQ(lines[45], " Operation: Reading /home/joe/pgp/pubring.pgp: Is a directory");
  }
}

TEST(FatalError, ErrLogGoesToTheFirstDirectoryThatTakesIt) {
  TempDir cwd, program, tmp;
  ErrorReportFacts facts;
  facts.Number = 100;
  facts.Operation = "Reading pubring.pgp: the file ends too early";
  // The current directory cannot take it (gone); the program directory holds a link
  // named ERR.LOG that must not be followed; the third takes it.
  const std::string gone = cwd.File("gone");
  ASSERT_EQ(symlink(cwd.File("target").c_str(), program.File("ERR.LOG").c_str()), 0);
  EXPECT_FALSE(WriteErrorLog(gone, facts));
  EXPECT_FALSE(WriteErrorLog(program.Path(), facts));
  EXPECT_FALSE(std::filesystem::exists(cwd.File("target")));
  ASSERT_TRUE(WriteErrorLog(tmp.Path(), facts));
  const std::string text = ReadBytes(tmp.File("ERR.LOG"));
  EXPECT_NE(text.find(" Error: Disk Read Error\r\n Operation: Reading pubring.pgp: the file ends "
                      "too early\r\n"),
            std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(tmp.File("ERR.LOG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An older report is replaced whole.
  WriteBytes(tmp.File("ERR.LOG"), std::string(100000, 'o'));
  ASSERT_TRUE(WriteErrorLog(tmp.Path(), facts));
  EXPECT_EQ(ReadBytes(tmp.File("ERR.LOG")), text);

  // A FIFO of that name is not opened for writing (no hang, no write into it).
  TempDir fifo;
  ASSERT_EQ(mkfifo(fifo.File("ERR.LOG").c_str(), 0600), 0);
  EXPECT_FALSE(WriteErrorLog(fifo.Path(), facts));
}

TEST(FatalError, TheBoxSaysWhereErrLogIs) {
  EXPECT_EQ(ErrorBoxText("/home/joe/ERR.LOG", "/home/joe"),
            "BENG! A Runtime Error occured. Please see ERR.LOG");
  EXPECT_EQ(ErrorBoxText("/tmp/ERR.LOG", "/home/joe"),
            "BENG! A Runtime Error occured. Please see /tmp/ERR.LOG");
  EXPECT_EQ(ErrorBoxText("", "/home/joe"),
            "BENG! A Runtime Error occured. No ERR.LOG could be written");
  // A long path keeps its end and the box still fits the screen.
  const std::string longPath = "/very" + std::string(100, 'x') + "/wendax/ERR.LOG";
  const std::string text = ErrorBoxText(longPath, "/home/joe");
  EXPECT_LE(text.size(), 75u);
  EXPECT_EQ(text.rfind("BENG! A Runtime Error occured. Please see ...xxx", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 15), "/wendax/ERR.LOG");
}

}  // namespace
}  // namespace wx
