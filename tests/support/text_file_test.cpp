#include "support/text_file.h"

#include <gtest/gtest.h>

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
      {"a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},  // nothing after Ctrl-Z
      {"\x1A"
       "abc",
       {}},
      {"a\rb\r\n", {"a\rb"}},  // a lone CR is text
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
  EXPECT_EQ(ReadAll(dir.File("t")),
            (std::vector<std::string>{big, "next", std::string(254, 'y') + "\r"}));
  // Cut to 255: the rest of the line is dropped, the next line is read normally; a CR
  // that is cut off is not mistaken for the line end.
  EXPECT_EQ(ReadAll(dir.File("t"), 255), (std::vector<std::string>{std::string(255, 'x'), "next",
                                                                   std::string(254, 'y') + "\r"}));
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

}  // namespace
}  // namespace wx
