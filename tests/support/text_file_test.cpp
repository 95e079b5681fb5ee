#include "support/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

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

// Writes are cut at whole steps of the file and the rest is buffered: whatever the mix
// of sizes (a byte, a line, just under, at and over a step, several steps), the file
// holds exactly what was written, in order.
TEST(TextWriterTest, WritesOfEverySizeArriveWholeAndInOrder) {
  std::mt19937 random(7);
  const size_t sizes[] = {0, 1, 2, 80, 4095, 65536, 262143, 262144, 262145, 700000};
  TempDir dir;
  for (int round = 0; round < 6; ++round) {
    TextWriter w;
    ASSERT_TRUE(w.Create(dir.File("o")));
    std::string expected;
    for (int i = 0; i < 40; ++i) {
      std::string text(sizes[random() % std::size(sizes)], '\0');
      for (size_t j = 0; j < text.size(); ++j)
        text[j] = static_cast<char>('a' + (j * 7 + static_cast<size_t>(i)) % 26);
      if (random() % 2) {
        w.WriteLine(text);
        expected += text + "\r\n";
      } else {
        w.Write(text);
        expected += text;
      }
    }
    ASSERT_TRUE(w.Close(/*sync=*/round % 2 == 0));
    EXPECT_TRUE(testutil::ReadBytes(dir.File("o")) == expected) << round;
  }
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

// The lines of a file as the reader's rules have them, told from the bytes directly.
std::vector<std::string> LinesOf(std::string bytes) {
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Copies and skips take whole runs of lines from the buffer at once where the lines
// already end as the copy ends them. Whatever the line ends, where the runs break and
// where the buffer is refilled, the result must be the same as line by line: every line
// written with the writer's line end, the stop line found, the lines after it read on.
TEST(TextFileTest, RunsCopiedWholeGiveWhatLineByLineGives) {
  std::mt19937 random(15);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::string_view ends[] = {"\r\n", "\n", "\r"};
  TempDir dir;
  auto check = [&](const std::string& bytes, int round) {
    testutil::WriteBytes(dir.File("t"), bytes);
    const std::vector<std::string> want = LinesOf(bytes);

    // The stop bytes may name more than the lines that stop (then those lines are
    // looked at one by one), and more than a few.
    for (const std::string_view starts : {std::string_view("-"), std::string_view("-_.\x01=")})
      for (const std::string_view out_end : ends) {
        for (const bool skip : {false, true}) {
          // The narrow scan where the processor has the wide one as well.
          UseWideLineScan(round % 4 < 2);
          TextReader r;
          ASSERT_TRUE(r.Open(dir.File("t")));
          TextWriter w;
          ASSERT_TRUE(w.Create(dir.File("o")));
          w.SetLineEnd(out_end);
          std::string_view stopped;
          auto stop = [](std::string_view l) { return !l.empty() && l[0] == '-'; };
          const bool found = skip ? r.SkipLinesUntil(stop, stopped, starts)
                                  : r.CopyLinesUntil(w, stop, stopped, starts);
          const std::string stopped_line(stopped);
          size_t at = 0;
          while (at < want.size() && !stop(want[at])) ++at;
          ASSERT_EQ(found, at < want.size()) << round;
          std::string expected;
          for (size_t i = 0; i < at && !skip; ++i) expected += want[i] + std::string(out_end);
          if (found) {
            EXPECT_EQ(stopped_line, want[at]) << round;
            // The rest copied whole, as a rewrite copies a trailer.
            r.CopyRest(w);
            for (size_t i = at + 1; i < want.size(); ++i)
              expected += want[i] + std::string(out_end);
          }
          EXPECT_FALSE(r.Failed());
          ASSERT_TRUE(w.Close());
          EXPECT_TRUE(testutil::ReadBytes(dir.File("o")) == expected)
              << "round " << round << " skip " << skip << " line end " << out_end.size();
        }
      }
  };
  // A CR LF that the first refill of the buffer cuts in two, in a file of CR alone and
  // in one of CR LF.
  for (const std::string_view line_end : {std::string_view("\r"), std::string_view("\r\n")}) {
    for (const size_t cut : {262142u, 262143u, 262144u}) {
      std::string bytes;
      while (bytes.size() < cut) bytes += "line" + std::string(line_end);
      bytes.resize(cut - 1);
      bytes += "\r\n";
      for (int i = 0; i < 1000; ++i) bytes += "more" + std::string(line_end);
      check(bytes, -static_cast<int>(cut));
    }
  }
  for (int round = 0; round < 60; ++round) {
    // Mostly one line end, now and then another; lines of any length, some longer than
    // the read buffer; a last line with or without its line end; Ctrl-Z inside and at
    // the end; stop lines ("-" first) rare or frequent.
    const std::string_view main_end = ends[pick(3)];
    const size_t lines = 1 + pick(round % 3 == 0 ? 20000 : 200);
    const size_t stray_ends = pick(3) == 0 ? 0 : 1 + pick(50);
    std::string bytes;
    for (size_t i = 0; i < lines; ++i) {
      const size_t len = pick(3000) == 0 ? pick(300000) : pick(90);
      std::string line(len, 'a');
      for (char& c : line) c = " a-x\x1A_."[pick(8)];
      if (!line.empty() && line[0] == '-') line[0] = 'a';
      if (pick(round % 2 ? 5 : 3000) == 0) line.insert(line.begin(), '-');
      bytes += line;
      if (i + 1 < lines || pick(2) == 0)
        bytes += pick(lines) < stray_ends ? ends[pick(3)] : main_end;
    }
    if (pick(4) == 0) bytes += std::string(1 + pick(3), '\x1A');
    check(bytes, round);
  }
  UseWideLineScan(true);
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
