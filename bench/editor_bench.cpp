// The message viewer's text store on its own, in this process: Delete and Insert of one
// row in the middle of netmails of 1, 10 and 50 MB (the work of the key, not drawing it
// or the terminal's round trip; scripts/bench_pty.py viewer times those on the real
// program). The messages lie in WX_BENCH_DIR, else in the temporary directory, and are
// removed when the benchmark ends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "editor/text_store.h"

namespace {

namespace fs = std::filesystem;

class Messages {
 public:
  Messages() {
    const char* where = std::getenv("WX_BENCH_DIR");
    const fs::path base = where && *where ? fs::path(where) : fs::temp_directory_path();
    std::string tmpl = (base / "wx-editor-bench-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Messages() { fs::remove_all(dir_); }

  // A netmail of about mb MB of numbered lines of ordinary text.
  const std::string& Of(int mb) {
    std::string& path = files_[mb];
    if (!path.empty()) return path;
    path = (dir_ / ("MSG" + std::to_string(mb) + ".MSG")).string();
    std::ofstream out(path, std::ios::binary);
    out << "\x01MSGID: 2:240/1 12345678\r\nTo: Someone\r\n\r\n";
    const size_t want = static_cast<size_t>(mb) * 1000 * 1000;
    size_t size = 0;
    for (int i = 0; size < want; ++i) {
      std::string text = std::to_string(i) + " the quick brown fox jumps over the lazy dog";
      if (i % 7 == 3) text = " JD> " + text;
      text += "\r\n";
      out << text;
      size += text.size();
    }
    return path;
  }

 private:
  fs::path dir_;
  std::map<int, std::string> files_;
};

Messages& Files() {
  static Messages messages;
  return messages;
}

void BM_DeleteRow(benchmark::State& state) {
  wx::TextStore text;
  if (!text.Load(Files().Of(static_cast<int>(state.range(0)))).Ok) state.SkipWithError("load");
  for (auto _ : state) text.EraseRow(text.Rows() / 2);
}
BENCHMARK(BM_DeleteRow)->ArgName("MB")->Arg(1)->Arg(10)->Arg(50)->Iterations(5000);

void BM_InsertLine(benchmark::State& state) {
  wx::TextStore text;
  if (!text.Load(Files().Of(static_cast<int>(state.range(0)))).Ok) state.SkipWithError("load");
  const std::vector<std::string> one{""};
  for (auto _ : state) text.InsertLines(text.Rows() / 2, one);
}
BENCHMARK(BM_InsertLine)->ArgName("MB")->Arg(1)->Arg(10)->Arg(50)->Iterations(5000);

}  // namespace

namespace {
void BM_Load(benchmark::State& state) {
  const std::string& file = Files().Of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    wx::TextStore text;
    if (!text.Load(file).Ok) state.SkipWithError("load");
    benchmark::DoNotOptimize(text.Rows());
  }
}
BENCHMARK(BM_Load)->ArgName("MB")->Arg(50)->Unit(benchmark::kMillisecond);
}  // namespace
