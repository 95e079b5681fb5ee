#include "support/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;

std::vector<std::string> ReadAll(const std::string& path, size_t max_len = std::string::npos) {
  TextReader r;
  EXPECT_TRUE(r.Open(path));
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line, max_len)) lines.push_back(line);
  EXPECT_FALSE(r.Failed());
  return lines;
}

TEST(TextReaderTest, LineEndsAndCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // last line without line end
      {"\r\n\r\n", {"", ""}},
      // Ctrl-Z ends the text only as the last bytes of the file.
      {"a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a",
        "b\x1A"
        "c",
        "d"}},
      {"\x1A"
       "abc",
       {"\x1A"
        "abc"}},
      {"a\r\n\x1A", {"a"}},
      {"a\x1A\x1A", {"a"}},
      {"\x1A", {}},
      {"a\x1A\r\n", {"a\x1A"}},
      // CR alone ends a line too (FidoNet's own line end), also mixed with the others.
      {"a\rb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb\r", {"a", "", "b"}},
      {"a\r\x1A", {"a"}},
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    testutil::WriteBytes(dir.File("t"), c.bytes);
    EXPECT_EQ(ReadAll(dir.File("t")), c.lines) << c.bytes;
  }
}

TEST(TextReaderTest, LongLinesCutOrWholeAcrossBufferRefills) {
  TempDir dir;
  const std::string big(200000, 'x');
  testutil::WriteBytes(dir.File("t"), big + "\r\nnext\r\n" + std::string(254, 'y') + "\r\r\n");
  EXPECT_TRUE(ReadAll(dir.File("t")) ==
              (std::vector<std::string>{big, "next", std::string(254, 'y'), ""}));
  // Cut to 255 (for a display): the rest of the line is dropped, the next line is read
  // normally.
  EXPECT_TRUE(ReadAll(dir.File("t"), 255) ==
              (std::vector<std::string>{std::string(255, 'x'), "next", std::string(254, 'y'), ""}));
  // A CR-only file whose lines straddle many buffer refills.
  std::string cr_only;
  for (int i = 0; i < 300000; ++i) cr_only += "line " + std::to_string(i) + "\r";
  testutil::WriteBytes(dir.File("t"), cr_only);
  const std::vector<std::string> lines = ReadAll(dir.File("t"));
  ASSERT_EQ(lines.size(), 300000u);
  EXPECT_EQ(lines[123456], "line 123456");
  EXPECT_EQ(lines.back(), "line 299999");
  testutil::WriteBytes(dir.File("t"), std::string(255, 'z') + "\r\n");
  EXPECT_EQ(ReadAll(dir.File("t"), 255), (std::vector<std::string>{std::string(255, 'z')}));
}

TEST(TextReaderTest, MissingFileAndLineEndOfLastLine) {
  TempDir dir;
  TextReader r;
  EXPECT_FALSE(r.Open(dir.File("none")));
  std::string line;
  EXPECT_FALSE(r.ReadLine(line));
  testutil::WriteBytes(dir.File("t"), "a\r\nb");
  ASSERT_TRUE(r.Open(dir.File("t")));
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_TRUE(r.LastHadLineEnd());
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_FALSE(r.LastHadLineEnd());
}

TEST(TextWriterTest, WritesCrLfAndReportsCreateFailure) {
  TempDir dir;
  TextWriter w;
  ASSERT_TRUE(w.Create(dir.File("o")));
  w.WriteLine("a");
  w.WriteLine("");
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(testutil::ReadBytes(dir.File("o")), "a\r\n\r\n");
  EXPECT_FALSE(w.Create(dir.File("no/such/dir")));
}

TEST(TextFileTest, ARewriteKeepsTheLineEndTheFileUsed) {
  struct Case {
    std::string bytes;
    std::string_view line_end;
  };
  const Case cases[] = {
      {"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\n"},   {"a\rb\r\n", "\r"},
      {"a", "\r\n"},        {"", "\r\n"},         {std::string(3 << 20, 'x') + "\r", "\r"},
      {"a\r", "\r"},        {"\x1A\r\n", "\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    testutil::WriteBytes(dir.File("t"), c.bytes);
    TextReader r;
    ASSERT_TRUE(r.Open(dir.File("t")));
    EXPECT_EQ(r.LineEnd(), c.line_end) << c.bytes.substr(0, 20);
    TextWriter w;
    ASSERT_TRUE(w.Create(dir.File("o")));
    w.SetLineEnd(r.LineEnd());
    w.WriteLine("x");
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(testutil::ReadBytes(dir.File("o")), "x" + std::string(c.line_end));
  }
}

TEST(TextWriterTest, CreatesAFreshPrivateFileAndNeverWritesThroughALink) {
  TempDir dir;
  testutil::WriteBytes(dir.File("target"), "keep");
  ::chmod(dir.File("target").c_str(), 0644);
  ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("o").c_str()), 0);
  TextWriter w;
  ASSERT_TRUE(w.Create(dir.File("o")));
  w.WriteLine("new");
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(testutil::ReadBytes(dir.File("target")), "keep");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("o").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(testutil::ReadBytes(dir.File("o")), "new\r\n");
  // A stale regular file of that name is replaced; a directory is left alone.
  ASSERT_TRUE(w.Create(dir.File("o")));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(testutil::ReadBytes(dir.File("o")), "");
  ASSERT_EQ(::mkdir(dir.File("d").c_str(), 0700), 0);
  EXPECT_FALSE(w.Create(dir.File("d")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("d")));
}

}  // namespace
}  // namespace wx
