// ExtractBody plus MergeBack on a 10 MB message of 200,000 lines, against copying the
// same file: the message operations should cost a small multiple of a plain copy.
// The operation reads 20 MB (the message once, PGP's output once) and writes 20 MB (the
// WorkFile, the new message), where cp reads and writes 10 MB each, so most of its time
// is the kernel copying to and from the page cache. MergeBack steps over the old body
// with a seek, at the place ExtractBody found it. The runs of lines that go through
// unchanged are found 64 bytes at a time in the read buffer, where it is still in the
// cache, and go out whole; writes end on whole 256 KB steps of the file, which the page
// cache handles in large pieces. (Copying those runs with copy_file_range from a mapped
// file instead measured slower here: the scan of the mapping and the kernel's copy each
// fetch the text from memory.) The new message goes to the disk a megabyte at a time
// while it is written, so that its fdatasync waits for little.
// Off the CPU, the fdatasync before the rename (the message must survive a crash) and
// the rename itself, which frees the old message's blocks, cost about as much as the
// copy does; BM_CopyFileSync is the fair yardstick for them.
// The files lie in WX_BENCH_DIR (scripts/bench-message.sh gives the build directory, on
// the disk a message would be on; /tmp may be a memory file system, where a sync costs
// nothing), else in the temporary directory. Every timed step starts from files that
// are on the disk already, as a message the editor saved is: the copy a step works on
// is synced before the clock runs, so no step pays for the writeback of the one before.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "message/merge_back.h"
#include "message/message_files.h"
#include "message/work_file.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  std::string message, original, work, output;

  Fixture() {
    const char* where = std::getenv("WX_BENCH_DIR");
    const fs::path base = where && *where ? fs::path(where) : fs::temp_directory_path();
    std::string tmpl = (base / "wx-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    message = (dir / "MSG00001.TXT").string();
    original = (dir / "original.txt").string();
    work = wx::WorkFilePath(dir.string());
    output = wx::PgpOutputFilePath(dir.string(), message);
    std::ofstream out(original, std::ios::binary);
    out << "\x01MSGID: 2:240/1 12345678\r\n\x01PID: Wendax\r\nTo: Someone\r\n\r\n";
    const std::string text = "The quick brown fox jumps over the lazy dog, line ";
    for (int i = 0; i < 200000 - 7; ++i) out << text << i % 100 << "\r\n";
    out << "... tagline\r\n--- tear\r\n * Origin: bench (2:240/1)\r\n";
    out.close();
    Sync(original);
  }
  static void Sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ::fdatasync(fd);
    ::close(fd);
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_ExtractBodyAndMergeBack(benchmark::State& state) {
  Fixture& f = Shared();
  const wx::MessageLayout layout(true);
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(f.original, f.message, fs::copy_options::overwrite_existing);
    Fixture::Sync(f.message);
    state.ResumeTiming();
    const wx::BodySpan body = wx::ExtractBody(f.message, f.work, layout);
    // PGP's output stands in as the WorkFile itself, the size a clear signature gives.
    fs::rename(f.work, f.output);
    const wx::MessageResult r = wx::MergeBack(f.message, f.output, 3, layout, true, &body);
    if (!r.Ok()) state.SkipWithError(r.Box.c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(f.original)));
}
BENCHMARK(BM_ExtractBodyAndMergeBack)->Unit(benchmark::kMillisecond);

// What cp does: the kernel copies.
void BM_CopyFile(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    fs::copy_file(f.original, f.message, fs::copy_options::overwrite_existing);
    state.PauseTiming();
    Fixture::Sync(f.message);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(f.original)));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

// cp followed by forcing the copy to the disk, as a message rewrite does before its rename.
void BM_CopyFileSync(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    fs::copy_file(f.original, f.message, fs::copy_options::overwrite_existing);
    Fixture::Sync(f.message);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(f.original)));
}
BENCHMARK(BM_CopyFileSync)->Unit(benchmark::kMillisecond);

// A user-space copy through a 64 KB buffer, with the data forced to the disk as a
// message rewrite does.
void BM_CopyFileReadWriteSync(benchmark::State& state) {
  Fixture& f = Shared();
  std::string buf(1 << 16, '\0');
  for (auto _ : state) {
    const int in = ::open(f.original.c_str(), O_RDONLY);
    const int out = ::open(f.message.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0)
      if (::write(out, buf.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write");
    ::fdatasync(out);
    ::close(in);
    ::close(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(f.original)));
}
BENCHMARK(BM_CopyFileReadWriteSync)->Unit(benchmark::kMillisecond);

}  // namespace
