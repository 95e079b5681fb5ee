/*
 * Checks the text of the error report, first as lines in memory and then as bytes on disk. The
 * tests fill the facts by hand and pass them to ErrorLogLines, or to WriteErrorLog for the file.
 * Line positions are compared by index, so adding or dropping a line in the report shifts the
 * expectations that follow it.
 */
#include "support/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/error_texts.h"

namespace wx {
namespace {

TEST(ErrorLog, LayoutWithCapture) {
  ErrorReportFacts f;
  f.MyName = "Joe Sysop";
  // The capture is one string of 25 rows of 80 characters with no line ends, so a row starts at 80
  // times its zero-based number.
  f.ScreenCapture = std::string(2000, ' ');
  f.ScreenCapture.replace(80 * 2, 18, "Bad signature from");
  f.ScreenCapture.replace(80 * 24, 80, std::string(80, 'x'));
  f.Number = 201;
  f.Segment = 0x12AB;
  f.Offset = 0x00CD;
  const auto lines = ErrorLogLines(f);
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines[0], "Well, Joe Sysop, it seems that you have found a runtime error!");
  EXPECT_EQ(lines[1], "This is not supposed to happen...");
  EXPECT_EQ(lines[4], "occurred and how to reproduce the problem:");
  EXPECT_EQ(lines[8], std::string(79, '-'));
  EXPECT_EQ(lines[9], "Please send this file to:");
  EXPECT_EQ(lines[15].size(), 79u);
  EXPECT_EQ(lines[15], lines[41]);
  EXPECT_EQ(lines[16], "");
  // Row 1 of the capture is lines[16], so the text at offset 160 lands in lines[18], with its
  // trailing blanks cut, and the last row in lines[40].
  EXPECT_EQ(lines[18], "Bad signature from");
  EXPECT_EQ(lines[40], std::string(80, 'x'));
  EXPECT_EQ(lines[42], "A runtime error 201 occured at $12AB:00CD");
  EXPECT_EQ(lines[43], "");
  EXPECT_EQ(lines[44], " Error: Range check error");
}

TEST(ErrorLog, GreetingForms) {
  ErrorReportFacts f;
  // An empty name drops the salutation altogether, while a name of one blank keeps it.
  EXPECT_EQ(ErrorLogLines(f)[0], "It seems that you have found a runtime error!");
  f.MyName.assign(1, ' ');  // no MyName in CONFIG.TXT: one blank
  EXPECT_EQ(ErrorLogLines(f)[0], "Well,  , it seems that you have found a runtime error!");
}

TEST(ErrorLog, Texts) {
  EXPECT_EQ(RunTimeErrorText(201), "Range check error");
  EXPECT_EQ(RunTimeErrorText(300), "An unknown Runtime error has occured");
  EXPECT_EQ(RunTimeErrorText(42), "Reserved");
  EXPECT_EQ(RunTimeErrorText(20), "Unkown unit");
  EXPECT_EQ(RunTimeErrorText(100), "Disk Read Error");
  EXPECT_EQ(RunTimeErrorText(91), "An unknown Runtime error has occured");
}

TEST(ErrorLog, FileHasCrLfLines) {
  const auto dir = std::filesystem::temp_directory_path() / "wx_errlog_test";
  std::filesystem::create_directories(dir);
  ErrorReportFacts f;
  f.Number = 2;
  ASSERT_TRUE(WriteErrorLog(dir.string(), f));
  std::ifstream in(dir / "ERR.LOG", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // This last line is 22 characters plus CR LF, hence 24, and nothing may follow it.
  EXPECT_EQ(text.rfind(" Error: File not found\r\n"), text.size() - 24);
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wx
