// The text store maps the file it shows. These keep that honest: a mapped file gives the
// same rows and saves the same bytes as one read into memory, and another program that
// truncates, rewrites or replaces the file under it crashes nothing and is never saved
// over.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "editor/save_lines.h"
#include "editor/text_store.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

struct Snapshot {
  std::vector<std::string> Rows;
  std::vector<RowEnd> Ends;
  std::string Saved, Tail;
  RowEnd Usual = RowEnd::CrLf;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TextStore& t) {
  Snapshot s;
  for (size_t i = 0; i < t.Rows(); ++i) {
    s.Rows.emplace_back(t.Row(i));
    s.Ends.push_back(t.End(i));
  }
  t.ForEachPiece([&](std::string_view piece) {
    s.Saved += piece;
    return true;
  });
  s.Tail = t.Tail();
  s.Usual = t.UsualEnd();
  return s;
}

Snapshot LoadedBy(bool mapped, const std::string& file, size_t step) {
  UseMappedText(mapped);
  TextStore t;
  LoadedText r = step == 0 ? t.Load(file) : t.Begin(file, step, 3);
  while (r.Ok && t.Loading()) r = t.Continue(step);
  UseMappedText(true);
  EXPECT_TRUE(r.Ok);
  return Take(t);
}

// Random texts of every line end, long lines, Ctrl-Z inside and at the end, a CR as the
// very last byte of a page, and the empty file: mapped and read agree row by row, also
// when read in steps.
TEST(TextChangedTest, AMappedFileGivesWhatAReadOneGives) {
  testutil::TempDir dir;
  std::mt19937 random(11);
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::vector<std::string> files = {"", "no line end", "\x1a\x1a", "a\r\n\x1a",
                                    std::string(4095, 'p') + "\r\n" + "next"};
  for (int f = 0; f < 12; ++f) {
    std::string bytes;
    const size_t size = random() % 300000;
    while (bytes.size() < size) {
      bytes += std::string(random() % 3 == 0 ? random() % 400 : random() % 70,
                           static_cast<char>('a' + random() % 26));
      if (random() % 5 == 0) bytes += ' ';
      if (random() % 50 == 0) bytes += '\x1a';
      bytes += ends[random() % 3];
    }
    if (f % 3 == 0) bytes += "\x1a";
    files.push_back(bytes);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string file = dir.File("F" + std::to_string(i));
    testutil::WriteBytes(file, files[i]);
    const Snapshot read = LoadedBy(false, file, 0);
    EXPECT_EQ(read.Saved, files[i]);
    EXPECT_TRUE(LoadedBy(true, file, 0) == read);
    EXPECT_TRUE(LoadedBy(true, file, 4093) == read);
  }
}

// What another program does to the file while it is shown.
struct Meddling {
  const char* Name;
  std::function<void(const std::string&)> Do;
};

std::vector<Meddling> Meddlings() {
  return {
      {"truncated",
       [](const std::string& f) {
         ASSERT_EQ(::truncate(f.c_str(), 100), 0);
       }},
      {"truncated to nothing and written again, longer",
       [](const std::string& f) { testutil::WriteBytes(f, std::string(900000, 'n') + "\r\n"); }},
      {"rewritten in place, the same size",
       [](const std::string& f) {
         const std::string old = testutil::ReadBytes(f);
         const int fd = ::open(f.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         const std::string bytes(old.size(), 'w');
         ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
         ::close(fd);
       }},
      {"replaced by another file",
       [](const std::string& f) {
         testutil::WriteBytes(f + ".new", "the other program's text\r\n");
         ASSERT_EQ(std::rename((f + ".new").c_str(), f.c_str()), 0);
       }},
      {"removed",
       [](const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); }},
  };
}

// Every row can still be read (a page gone reads as zeros, no SIGBUS), the store knows,
// and a save, with or without an edit, leaves the file as the other program made it.
TEST(TextChangedTest, AFileChangedUnderTheTextIsNeverSavedOver) {
  testutil::TempDir dir;
  const std::string file = dir.File("MSG");
  std::string bytes;
  for (int i = 0; bytes.size() < 800000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  for (const Meddling& m : Meddlings()) {
    for (const bool mapped : {true, false}) {
      SCOPED_TRACE(std::string(m.Name) + (mapped ? ", mapped" : ", read"));
      testutil::WriteBytes(file, bytes);
      UseMappedText(mapped);
      TextStore t;
      ASSERT_TRUE(t.Load(file).Ok);
      UseMappedText(true);
      EXPECT_FALSE(t.Changed());
      // Later than the clock step of file times: a change at once could keep the times.
      ::usleep(20000);
      m.Do(file);
      const bool there = testutil::Exists(file);
      const std::string after = there ? testutil::ReadBytes(file) : "";
      size_t seen = 0;
      for (size_t i = 0; i < t.Rows(); ++i) seen += t.Row(i).size();
      EXPECT_GT(seen, 0u);
      EXPECT_TRUE(t.Changed());
      EXPECT_EQ(SaveText(file, t), ChangedElsewhere);
      t.InsertLines(0, {"an edit"});
      EXPECT_EQ(SaveText(file, t), ChangedElsewhere);
      EXPECT_EQ(testutil::Exists(file), there);
      if (there) {
        EXPECT_EQ(testutil::ReadBytes(file), after);
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), there ? 1 : 0);
    }
  }
}

// A SIGBUS from memory that is not a shown text's still reaches the handler that was
// there before (here the test's own; in the program the one that restores the terminal).
TEST(TextChangedTest, AForeignBusErrorStillReachesTheHandlerBefore) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.File("SHOWN"), std::string(100000, 's'));
  testutil::WriteBytes(dir.File("OTHER"), std::string(100000, 'o'));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct sigaction sa {};
    sa.sa_handler = [](int) { ::_exit(42); };
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, nullptr);
    TextStore t;
    if (!t.Load(dir.File("SHOWN")).Ok) ::_exit(1);
    const int fd = ::open(dir.File("OTHER").c_str(), O_RDONLY);
    auto* p = static_cast<volatile char*>(::mmap(nullptr, 100000, PROT_READ, MAP_PRIVATE, fd, 0));
    if (::truncate(dir.File("OTHER").c_str(), 0) != 0) ::_exit(2);
    const char c = p[50000];
    ::_exit(c == 0 ? 3 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
}  // namespace wx
