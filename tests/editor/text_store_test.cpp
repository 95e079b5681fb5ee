/*
 * Checks the text store with real files: bytes are written to a temporary directory, loaded into a
 * TextStore, edited there and compared both as screen rows and as the bytes a save would give. Two
 * rules run through the tests: wrapping exists on the screen only, and bytes that no edit touched
 * come back unchanged. Early tests load a file at once and again in small steps, expecting the
 * same rows. Later ones compare edits with a plain model, then go through SaveText to look at
 * failed and interrupted saves and at what these leave in the directory.
 */
#include "editor/text_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <random>

#include "editor/save_lines.h"
#include "platform/tty_restore.h"
#include "testutil/file_size_limit.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

// Copies the rows into strings of their own, so the list can be compared with a model as a whole.
// Soft and real line ends look alike here; End() or Saved() tells them apart.
std::vector<std::string> Rows(const TextStore& t) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < t.Rows(); ++i) rows.emplace_back(t.Row(i));
  return rows;
}

// Joins the pieces in the order the store hands them out, which gives the full file content,
// end-of-file mark included, without writing to disk.
std::string Saved(const TextStore& t) {
  std::string all;
  t.ForEachPiece([&](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

// A row holds at most 79 characters and breaks after a blank found among them, the blank staying
// on the upper row; with no usable blank it is cut at 79. So 200 characters without a blank give
// rows of 79, 79 and 42.
TEST(TextStoreTest, LongLinesWrapOnTheScreenOnly) {
  testutil::TempDir dir;
  // 59 letters and a blank make 60 characters, so with 40 more the line has 100 and must wrap, at
  // the blank and not at column 79.
  const std::string a60 = std::string(59, 'a') + " ";
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> rows;
  } cases[] = {
      {"short", "hello", {"hello"}},
      {"79 characters stay one row", std::string(79, 'x'), {std::string(79, 'x')}},
      {"100 with a blank at column 60", a60 + std::string(40, 'b'), {a60, std::string(40, 'b')}},
      {"no blank: cut at column 79",
       std::string(200, 'z'),
       {std::string(79, 'z'), std::string(79, 'z'), std::string(42, 'z')}},
      {"a blank in column 1 does not count",
       " " + std::string(99, 'q'),
       {" " + std::string(78, 'q'), std::string(21, 'q')}},
      {"a blank at column 79 ends the first row",
       std::string(78, 'k') + " rest",
       {std::string(78, 'k') + " ", "rest"}},
      {"a blank at column 80 is not among the first 79",
       std::string(79, 'k') + " rest",
       {std::string(79, 'k'), " rest"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.line + "\r\n";
    testutil::WriteBytes(dir.File("F"), bytes);
    TextStore t;
    ASSERT_TRUE(t.Load(dir.File("F")).Ok);
    EXPECT_EQ(Rows(t), c.rows);
    // Rows inside a wrapped line end in Soft, which adds no bytes to a save. Writing i + 1 on the
    // left keeps the unsigned bound from wrapping round if there were no rows.
    for (size_t i = 0; i + 1 < t.Rows(); ++i) EXPECT_EQ(t.End(i), RowEnd::Soft);
    EXPECT_EQ(t.End(t.Rows() - 1), RowEnd::CrLf);
    EXPECT_EQ(Saved(t), bytes);
    TextStore steps;
    // Steps of 7 bytes are far shorter than a row, so the place to wrap has to be worked out
    // across several reads.
    ASSERT_TRUE(steps.Begin(dir.File("F"), 7, 0).Ok);
    while (steps.Loading()) ASSERT_TRUE(steps.Continue(7).Ok);
    EXPECT_EQ(Rows(steps), c.rows);
  }
}

// The usual end is the most frequent one: a CR, two LFs and a CR LF give LF. On a tie the first in
// the file wins, and a file without line ends gets CR LF. Ctrl-Z counts as the mark only at the
// very end, where it is kept in Tail() and out of the rows.
TEST(TextStoreTest, LineEndsAndTheEndOfFileMark) {
  testutil::TempDir dir;
  struct Case {
    const char* name;
    // A std::string and not a char pointer, since one case holds NUL bytes and needs its length of
    // 8 given explicitly.
    std::string bytes;
    std::vector<std::string> rows;
    RowEnd usual;
    std::string tail;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}, RowEnd::CrLf, ""},
      {"LF", "a\nb\n", {"a", "b"}, RowEnd::Lf, ""},
      {"CR", "a\rb\r", {"a", "b"}, RowEnd::Cr, ""},
      {"CR as the last byte", "a\r", {"a"}, RowEnd::Cr, ""},
      {"LF CR is two line ends", "a\n\rb\n", {"a", "", "b"}, RowEnd::Lf, ""},
      {"mixed: the most frequent is the usual one",
       "a\rb\nc\nd\r\n",
       {"a", "b", "c", "d"},
       RowEnd::Lf,
       ""},
      {"mixed, as many of each: the first", "a\rb\n", {"a", "b"}, RowEnd::Cr, ""},
      {"Ctrl-Z inside a line",
       "a\x1a"
       "b\nc\n",
       {"a\x1a"
        "b",
        "c"},
       RowEnd::Lf,
       ""},
      {"Ctrl-Z at the end is the mark", "a\r\nb\x1a\x1a", {"a", "b"}, RowEnd::CrLf, "\x1a\x1a"},
      {"only the mark", "\x1a", {}, RowEnd::CrLf, "\x1a"},
      {"NUL bytes are text",
       std::string("a\0b\r\n\0\r\n", 8),
       {std::string("a\0b", 3), std::string(1, '\0')},
       RowEnd::CrLf,
       ""},
      {"no line end at all", "a", {"a"}, RowEnd::CrLf, ""},
      {"empty", "", {}, RowEnd::CrLf, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(dir.File("F"), c.bytes);
    TextStore t;
    ASSERT_TRUE(t.Load(dir.File("F")).Ok);
    EXPECT_EQ(Rows(t), c.rows);
    EXPECT_EQ(t.UsualEnd(), c.usual);
    EXPECT_EQ(t.Tail(), c.tail);
    EXPECT_EQ(Saved(t), c.bytes);
    // Read a byte at a time, every line end and the mark fall between two reads.
    TextStore steps;
    ASSERT_TRUE(steps.Begin(dir.File("F"), 1, 0).Ok);
    while (steps.Loading()) ASSERT_TRUE(steps.Continue(1).Ok);
    EXPECT_EQ(Rows(steps), c.rows);
    EXPECT_EQ(steps.UsualEnd(), c.usual);
    EXPECT_EQ(Saved(steps), c.bytes);
  }
}

// A file as lines with their own line ends, to say what a save must write.
struct Line {
  std::string text;
  // The bytes of the line end itself; empty for a last line that has none.
  std::string end;
};
std::string Bytes(const std::vector<Line>& lines) {
  std::string all;
  for (const Line& l : lines) all += l.text + l.end;
  return all;
}

// One edit of a short line at the start, in the middle or at the end of files that hold
// what a careless save would change: every other line comes back byte for byte.
TEST(TextStoreTest, SavingAfterOneEditKeepsEveryOtherLine) {
  testutil::TempDir dir;
  // Blanks stand 97 apart, more than a row's width, so both kinds of wrapping occur: the first row
  // is cut at 79 because its only blank is in column 1, and the second ends after 19 characters,
  // at the blank at index 97.
  std::string longLine;
  for (int i = 0; i < 70000; ++i)
    longLine.push_back(i % 97 == 0 ? ' ' : static_cast<char>('a' + i % 26));
  // Without blanks there are only hard cuts: 886 rows of 79 and one of 6.
  const std::string noBlanks(70000, 'w');
  struct File {
    const char* name;
    std::vector<Line> lines;
  } files[] = {
      {"70,000-character lines",
       {{"first", "\r\n"},
        {longLine, "\r\n"},
        {"mid", "\r\n"},
        {noBlanks, "\r\n"},
        {"last", "\r\n"}}},
      {"CR only",
       {{"first", "\r"}, {"two", "\r"}, {"mid", "\r"}, {longLine, "\r"}, {"last", "\r"}}},
      {"mixed line ends",
       {{"first", "\n"}, {"two", "\r\n"}, {"mid", "\r"}, {"four", "\n"}, {"last", "\r\n"}}},
      {"NUL and Ctrl-Z inside",
       {{"first", "\r\n"},
        {std::string("n\0l", 3), "\r\n"},
        {"mid", "\r\n"},
        {"z\x1az", "\r\n"},
        {"last", "\r\n"}}},
      {"no final line end",
       {{"first", "\n"}, {"two", "\n"}, {"mid", "\n"}, {"four", "\n"}, {"last", ""}}},
  };
  enum class Edit { Delete, Replace, Insert };
  for (const File& f : files) {
    for (const Edit edit : {Edit::Delete, Edit::Replace, Edit::Insert}) {
      for (const char* where : {"first", "mid", "last"}) {
        SCOPED_TRACE(std::string(f.name) + ", " + where + ", edit " +
                     std::to_string(static_cast<int>(edit)));
        testutil::WriteBytes(dir.File("F"), Bytes(f.lines));
        TextStore t;
        ASSERT_TRUE(t.Load(dir.File("F")).Ok);
        // Row and line numbers part company after a wrapped line, so each is looked up by text.
        // Neither search has a bound: every file in the table must contain "first", "mid" and
        // "last".
        size_t row = 0;
        while (t.Row(row) != where) ++row;
        size_t line = 0;
        while (f.lines[line].text != where) ++line;
        std::vector<Line> want = f.lines;
        // What an inserted line must end with. In the mixed file LF and CR LF occur twice each,
        // and LF comes first, so "new" gets LF even in front of a line with another end.
        const std::string usual(RowEndBytes(t.UsualEnd()));
        switch (edit) {
          case Edit::Delete:
            // The line goes together with its own end. Where "last" has no end, deleting it leaves
            // "four" with its LF, so the file then finishes with a line end.
            t.EraseRow(row);
            want.erase(want.begin() + static_cast<long>(line));
            break;
          case Edit::Replace:
            t.ReplaceRow(row, "edited");
            want[line].text = "edited";  // with the line end it had
            break;
          case Edit::Insert:
            t.InsertLines(row, {"new"});
            want.insert(want.begin() + static_cast<long>(line), Line{"new", usual});
            break;
        }
        ASSERT_EQ(SaveText(dir.File("F"), t), 0);
        EXPECT_EQ(testutil::ReadBytes(dir.File("F")), Bytes(want));
      }
    }
  }
}

// Rows of a wrapped line are edited as the rows they are on the screen; the line keeps
// its line end whichever of its rows goes.
TEST(TextStoreTest, EditingTheRowsOfAWrappedLine) {
  testutil::TempDir dir;
  // With their blanks a and b are 71 characters long and c is 30, so the line wraps exactly
  // between them. The rows are x, a, b, c, y, numbered 0 to 4, and the edits below use these
  // numbers.
  const std::string a = std::string(70, 'a') + " ", b = std::string(70, 'b') + " ",
                    c = std::string(30, 'c');
  testutil::WriteBytes(dir.File("F"), "x\n" + a + b + c + "\ny\n");
  struct Case {
    const char* name;
    std::function<void(TextStore&)> edit;
    // When the last row of the wrapped line goes, the LF passes to the row before it. An insertion
    // in the middle turns a soft end into a real one, so a gets an LF that the file did not have.
    std::string saved;
  } cases[] = {
      {"the last row goes", [](TextStore& t) { t.EraseRow(3); }, "x\n" + a + b + "\ny\n"},
      {"a middle row goes", [](TextStore& t) { t.EraseRow(2); }, "x\n" + a + c + "\ny\n"},
      {"a row edited", [](TextStore& t) { t.ReplaceRow(2, "B"); }, "x\n" + a + "B" + c + "\ny\n"},
      {"a line inserted inside it ends its first part",
       [](TextStore& t) { t.InsertLines(2, {"new"}); }, "x\n" + a + "\nnew\n" + b + c + "\ny\n"},
      {"a row edited longer than a row wraps",
       [](TextStore& t) { EXPECT_EQ(t.ReplaceRow(3, std::string(100, 'L')), 2u); },
       "x\n" + a + b + std::string(100, 'L') + "\ny\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TextStore t;
    ASSERT_TRUE(t.Load(dir.File("F")).Ok);
    ASSERT_EQ(t.Rows(), 5u);
    k.edit(t);
    EXPECT_EQ(Saved(t), k.saved);
  }
}

TEST(TextStoreTest, AppendingAfterALastLineWithoutALineEndEndsIt) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.File("F"), "a\r\nb\x1a");
  TextStore t;
  ASSERT_TRUE(t.Load(dir.File("F")).Ok);
  // Inserting at Rows() appends. The "b" had no end and must get the usual CR LF first, or "c"
  // would join it; the mark stays behind the new lines.
  t.InsertLines(t.Rows(), {"c", ""});
  EXPECT_EQ(Saved(t), "a\r\nb\r\nc\r\n\r\n\x1a");
  // Four rows exist by now: a, b, c and the empty one. Each erase moves the rest up, so index 0 is
  // right every time.
  t.EraseRow(0);
  t.EraseRow(0);
  t.EraseRow(0);
  t.EraseRow(0);
  EXPECT_EQ(t.Rows(), 0u);
  t.InsertLines(0, {"only"});
  // The usual line end and the mark both outlast the last row, so a line put into the emptied text
  // still gets CR LF.
  EXPECT_EQ(Saved(t), "only\r\n\x1a");
}

// Inserts and deletes all over a text of many blocks, against a plain list of the rows.
TEST(TextStoreTest, ManyEditsAgreeWithAPlainList) {
  testutil::TempDir dir;
  std::vector<std::string> model;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    model.push_back("line " + std::to_string(i));
    bytes += model.back() + "\n";
  }
  testutil::WriteBytes(dir.File("F"), bytes);
  TextStore t;
  ASSERT_TRUE(t.Load(dir.File("F")).Ok);
  // A fixed seed gives the same edits on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int step = 0; step < 30000; ++step) {
    // One past the last row is a valid place to insert but not to erase, hence the second half of
    // the condition below.
    const size_t at = random() % (model.size() + 1);
    if (random() % 2 == 0 || at == model.size()) {
      const std::string text = "new " + std::to_string(step);
      t.InsertLines(at, {text});
      model.insert(model.begin() + static_cast<long>(at), text);
    } else {
      t.EraseRow(at);
      model.erase(model.begin() + static_cast<long>(at));
    }
  }
  // Each text is far shorter than 79 characters, so one model entry is one row.
  ASSERT_EQ(Rows(t), model);
  std::string want;
  for (const std::string& l : model) want += l + "\n";
  EXPECT_EQ(Saved(t), want);
}

TEST(TextStoreTest, TenMegabytesOfCrOnlyLines) {
  testutil::TempDir dir;
  std::string bytes;
  const std::string line(49, 'r');
  while (bytes.size() < 10'000'000) bytes += line + "\r";
  testutil::WriteBytes(dir.File("F"), bytes);
  TextStore t;
  ASSERT_TRUE(t.Load(dir.File("F")).Ok);
  // Each line takes 49 letters and a CR, 50 bytes, which makes 200,000 rows.
  ASSERT_EQ(t.Rows(), bytes.size() / 50);
  EXPECT_EQ(t.UsualEnd(), RowEnd::Cr);
  t.EraseRow(t.Rows() / 2);
  t.InsertLines(0, {"top"});
  ASSERT_EQ(SaveText(dir.File("F"), t), 0);
  // All lines are alike, so erasing the middle one equals dropping the first 50 bytes; "top" takes
  // the usual CR.
  EXPECT_EQ(testutil::ReadBytes(dir.File("F")), "top\r" + bytes.substr(50));
}

TEST(TextStoreTest, WhatIsNotARegularFileIsRefused) {
  testutil::TempDir dir;
  TextStore t;
  EXPECT_FALSE(t.Load(dir.Path()).Ok);
  EXPECT_EQ(t.Rows(), 0u);
  EXPECT_FALSE(t.Load(dir.File("none")).Ok);
  ASSERT_EQ(::mkfifo(dir.File("FIFO").c_str(), 0600), 0);
  const LoadedText fifo = t.Load(dir.File("FIFO"));  // refused without waiting for a writer
  EXPECT_FALSE(fifo.Ok);
  EXPECT_NE(fifo.Error, 0);
}

TEST(TextStoreTest, ASaveThatCannotBeMadeLeavesTheFile) {
  testutil::TempDir dir;
  const std::string old(1000, 'o');
  testutil::WriteBytes(dir.File("F"), old + "\n" + old + "\n");
  TextStore t;
  ASSERT_TRUE(t.Load(dir.File("F")).Ok);
  t.InsertLines(0, {"x"});
  // The file has 2002 bytes and the edited text 2004, so a limit of 1500 stops the write part of
  // the way through.
  EXPECT_EQ(testutil::WithFileSizeLimit(1500, [&] { return SaveText(dir.File("F"), t); }), EFBIG);
  EXPECT_EQ(testutil::ReadBytes(dir.File("F")), old + "\n" + old + "\n");
  // One entry means that the failed save took its temporary away too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // A save does not create a file: the target has to be there already.
  EXPECT_EQ(SaveText(dir.File("missing"), t), ENOENT);
  EXPECT_FALSE(testutil::Exists(dir.File("missing")));
  EXPECT_EQ(SaveText(dir.Path(), t), EINVAL);
  testutil::WriteBytes(dir.File("RO"), "keep\r\n");
  ::chmod(dir.File("RO").c_str(), 0444);
  // Renaming a temporary over a file needs write permission on the directory only, so the file's
  // own mode has to be respected separately.
  EXPECT_EQ(SaveText(dir.File("RO"), t), EACCES);
  EXPECT_EQ(testutil::ReadBytes(dir.File("RO")), "keep\r\n");
}

// The save's temporary goes with a run that a signal ends while it is written: killed in
// the middle of saving, again and again, the directory holds the file alone.
TEST(TextStoreTest, ASaveEndedByASignalLeavesNoTemporary) {
  testutil::TempDir dir;
  // Eight megabytes make each save last long enough for the parent to catch it with the temporary
  // in place.
  testutil::WriteBytes(dir.File("F"), std::string(8'000'000, 'x') + "\n");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      termios none{};
      tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
      TextStore t;
      if (!t.Load(dir.File("F")).Ok) ::_exit(3);
      // The child saves until the signal ends it and never returns into the test framework; a
      // failure leaves by _exit, which the parent sees as not signalled.
      for (;;) {
        t.InsertLines(0, {"x"});
        if (SaveText(dir.File("F"), t) != 0) ::_exit(4);
      }
    }
    // Ended while a temporary stands beside the file.
    bool seen = false;
    // Polls up to 20,000 times with half a millisecond between, at least ten seconds, and stops at
    // the first temporary, a name starting with ".F.".
    for (int i = 0; i < 20000 && !seen; ++i) {
      for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        seen = seen || e.path().filename().string().rfind(".F.", 0) == 0;
      if (!seen) ::usleep(500);
    }
    // Expected and not asserted, so that the child is still ended and waited for when no temporary
    // was seen.
    EXPECT_TRUE(seen);
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself; cleaning up and then exiting normally would not
    // pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"F"}) << sig;
  }
}

}  // namespace
}  // namespace wx
