#include "support/line_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "support/text_file.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;
using testutil::WriteBytes;

// What reading the file line by line says.
bool HasLineReadingLines(const std::string& path, std::string_view word) {
  TextReader in;
  if (!in.Open(path)) return false;
  std::string_view line;
  while (in.ReadLine(line)) {
    std::string upper(line);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (upper == word) return true;
  }
  return false;
}

// Texts made of the macro in both cases, cut short, line ends of every kind, Ctrl-Z inside
// and at the end, and other text; each looked through with reads of 1 to 12 bytes (so that
// every cut between two reads is met) and of the usual size, for the macro alone and
// for it or a shorter word in one reading.
TEST(LineScanTest, FindsTheLinesThatReadingLineByLineFinds) {
  const std::string pieces[] = {"[PGPKEY]", "[pgpKey]", "[PGPKEY", "PGPKEY]", "[", "\r", "\n",
                                "\r\n", "\n\r", "\x1a", "\x1a\x1a", "x", " [PGPKEY]", "[PGPKEY] ",
                                ">C<", ">c<", ">C", "x>C<"};
  std::mt19937 rng(7);
  TempDir dir;
  const std::string path = dir.File("m.msg");
  int found = 0;
  for (int n = 0; n < 1500; ++n) {
    std::string text;
    for (int k = static_cast<int>(rng() % 8); k >= 0; --k) text += pieces[rng() % std::size(pieces)];
    WriteBytes(path, text);
    const bool want = HasLineReadingLines(path, "[PGPKEY]");
    const bool wantEither = want || HasLineReadingLines(path, ">C<");
    found += want;
    for (const size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size_t{9},
                               size_t{12}, size_t{1} << 20}) {
      int error = -1;
      EXPECT_EQ(HasLineIgnoringCase(path, "[PGPKEY]", error, chunk), want)
          << testing::PrintToString(text) << " chunk " << chunk;
      EXPECT_EQ(error, 0);
      EXPECT_EQ(HasLineIgnoringCase(path, {"[PGPKEY]", ">C<"}, error, chunk), wantEither)
          << testing::PrintToString(text) << " chunk " << chunk;
      EXPECT_EQ(error, 0);
    }
  }
  EXPECT_GT(found, 100);  // the texts do hold the line often enough to matter
}

TEST(LineScanTest, WhatCannotBeReadIsAnError) {
  TempDir dir;
  int error = 0;
  EXPECT_FALSE(HasLineIgnoringCase(dir.File("none"), "[PGPKEY]", error));
  EXPECT_EQ(error, ENOENT);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(HasLineIgnoringCase(dir.File("fifo"), "[PGPKEY]", error));  // no hang
  EXPECT_EQ(error, ENXIO);
  EXPECT_FALSE(HasLineIgnoringCase(dir.Path(), "[PGPKEY]", error));
  EXPECT_EQ(error, EISDIR);
}

}  // namespace
}  // namespace wx
