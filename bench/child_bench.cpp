// How much the launcher costs a child that writes a lot: cat of a 10 MB file on a pty,
// once read raw by the parent and thrown away, once through the launcher (libvterm, the
// cells copied back and presented after every read). scripts/bench-child.sh reports the
// ratio of the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_launcher.h"

namespace {

constexpr size_t FileBytes = 10 * 1024 * 1024;

// Lines of text of mixed length, as a long PGP listing or a big message would be; the
// second kind gives every line colours, as a colourful directory listing does. Both lie
// in a directory of their own, removed when the benchmark ends.
class TenMegabyteFiles {
 public:
  TenMegabyteFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wx-child-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    plain_ = Make(false);
    colours_ = Make(true);
  }
  ~TenMegabyteFiles() { std::filesystem::remove_all(dir_); }
  const std::string& Get(bool coloured) const { return coloured ? colours_ : plain_; }

 private:
  std::string Make(bool colours) const {
    const std::string p = (dir_ / (colours ? "colours.txt" : "plain.txt")).string();
    std::ofstream out(p, std::ios::binary);
    size_t written = 0;
    for (int i = 0; written < FileBytes; ++i) {
      std::string line = colours ? "\x1b[3" + std::to_string(i % 8) + "m" : "";
      line += "line " + std::to_string(i) + ": ";
      line.append(static_cast<size_t>(i % 70), static_cast<char>('a' + i % 26));
      line += colours ? "\x1b[0m\n" : "\n";
      out << line;
      written += line.size();
    }
    return p;
  }

  std::filesystem::path dir_;
  std::string plain_, colours_;
};

const std::string& TenMegabyteFile(bool coloured) {
  static const TenMegabyteFiles files;
  return files.Get(coloured);
}

// A terminal that takes every frame and has no keys; an idle wait is a real wait.
class SilentTerminal : public wx::Terminal {
 public:
  void Present(const wx::ScreenBuffer& screen) override {
    last_ = screen;
    ++frames_;
  }
  bool ReadEvent(wx::InputEvent&, int timeoutMs) override {
    if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
    return false;
  }
  void DiscardInput() override {}
  bool MousePresent() const override { return false; }
  long Frames() const { return frames_; }

 private:
  wx::ScreenBuffer last_;
  long frames_ = 0;
};

void BM_CatOnPtyReadRaw(benchmark::State& state) {
  const std::string& file = TenMegabyteFile(state.range(0) != 0);
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    size_t total = 0;
    for (;;) {
      const ssize_t n = read(master, buf.data(), buf.size());
      if (n > 0) {
        total += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // EIO: cat has ended and closed the pty
      }
    }
    close(master);
    waitpid(pid, nullptr, 0);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}
BENCHMARK(BM_CatOnPtyReadRaw)
    ->ArgName("coloured")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_CatThroughLauncher(benchmark::State& state) {
  const std::string& file = TenMegabyteFile(state.range(0) != 0);
  SilentTerminal terminal;
  for (auto _ : state) {
    wx::ScreenBuffer screen;
    const wx::ChildResult r = wx::RunChild("/bin/cat", {file}, screen, terminal);
    if (r.Status != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(terminal.Frames()),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CatThroughLauncher)
    ->ArgName("coloured")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
