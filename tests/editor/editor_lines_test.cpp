/*
 * Checks how text becomes editor lines: AppendWrapped cuts a long line into pieces of at most
 * EditorLineWidth characters, and LoadLines reads a file into lines and reports its line end.
 * Tables of small inputs cover the edge cases, and a long file and unreadable paths cover the
 * rest.
 */
#include "editor/editor_lines.h"

#include <gtest/gtest.h>

#include "testutil/temp_dir.h"

namespace wx {
namespace {

// Joined without separators, the pieces must give back the original line, which shows that
// wrapping neither drops nor adds a character.
std::string Joined(const EditorLines& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  return all;
}

// The cut comes after the last blank within the first 79 columns, and the blank stays with the
// first piece. With no usable blank the cut is at 79, so 200 characters give 79, 79 and 42.
TEST(EditorLinesTest, Wrapping) {
  const std::string a60 = std::string(59, 'a') + " ";
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> pieces;
  } cases[] = {
      {"short", "hello", {"hello"}},
      {"empty", "", {""}},
      {"79 characters stay one line", std::string(79, 'x'), {std::string(79, 'x')}},
      {"100 with a blank at column 60", a60 + std::string(40, 'b'), {a60, std::string(40, 'b')}},
      {"no blank: split at column 79",
       std::string(200, 'z'),
       {std::string(79, 'z'), std::string(79, 'z'), std::string(42, 'z')}},
      {"a blank in column 1 does not count",
       " " + std::string(99, 'q'),
       {" " + std::string(78, 'q'), std::string(21, 'q')}},
      {"a blank at column 79 ends the first piece",
       std::string(78, 'k') + " " + "rest",
       {std::string(78, 'k') + " ", "rest"}},
      {"a blank at column 80 is not among the first 79",
       std::string(79, 'k') + " rest",
       {std::string(79, 'k'), " rest"}},
  };
  for (const Case& c : cases) {
    EditorLines lines;
    AppendWrapped(lines, c.line);
    EXPECT_EQ(lines, c.pieces) << c.name;
    EXPECT_EQ(Joined(lines), c.line) << c.name;
    for (const std::string& l : lines) EXPECT_LE(l.size(), EditorLineWidth) << c.name;
  }
}

// A file without a line end reports CR LF. Ctrl-Z is ordinary text and does not end the file, so
// its case still has two lines.
TEST(EditorLinesTest, LoadHoldsEveryLineAndFindsTheLineEnd) {
  testutil::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    size_t count;
    std::string lineEnd;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", 2, "\r\n"},
      {"LF", "a\nb\n", 2, "\n"},
      {"CR", "a\rb\r", 2, "\r"},
      {"CR as the last byte", "a\r", 1, "\r"},
      {"Ctrl-Z inside a line",
       "a\x1a"
       "b\nc\n",
       2, "\n"},
      {"no line end at all", "a", 1, "\r\n"},
      {"empty", "", 0, "\r\n"},
  };
  for (const Case& c : cases) {
    testutil::WriteBytes(dir.File("F"), c.bytes);
    EditorLines lines;
    const LoadedText t = LoadLines(dir.File("F"), lines);
    EXPECT_TRUE(t.Ok) << c.name;
    EXPECT_EQ(lines.size(), c.count) << c.name;
    EXPECT_EQ(t.LineEnd, c.lineEnd) << c.name;
  }

  std::string big;
  for (int i = 0; i < 1500; ++i) big += "line " + std::to_string(i) + "\r\n";
  testutil::WriteBytes(dir.File("BIG"), big);
  EditorLines lines;
  ASSERT_TRUE(LoadLines(dir.File("BIG"), lines).Ok);
  ASSERT_EQ(lines.size(), 1500u);
  EXPECT_EQ(lines[1499], "line 1499");
}

TEST(EditorLinesTest, WhatIsNotARegularFileIsRefused) {
  testutil::TempDir dir;
  EditorLines lines = {"kept?"};
  const LoadedText t = LoadLines(dir.Path(), lines);
  EXPECT_FALSE(t.Ok);
  EXPECT_NE(t.Error, 0);
  // A failed load also empties the list, so old lines cannot pass for the file's text.
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(LoadLines(dir.File("none"), lines).Ok);
}

}  // namespace
}  // namespace wx
