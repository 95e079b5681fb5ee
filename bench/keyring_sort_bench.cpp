// In-process figures (Google Benchmark), not the user-facing benchmark: the browser's four
// sorts and its search over a keyring of 100,000 keys made by gpg1 (scripts/
// make_bench_rings.sh, named by WX_BENCH_RING). Each sort starts from the keyring's own
// order; the search is one that matches no key, so it looks at every user ID. Also the
// reading of the ring itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "keyring/key_sort.h"
#include "keyring/keyring_reader.h"

namespace {

struct Ring {
  wx::KeyList list;
  wx::KeyNumber count = 0;
  std::string path;
  Ring() {
    const char* p = std::getenv("WX_BENCH_RING");
    path = p ? p : "";
    if (!path.empty()) count = wx::ReadKeyring(path, list, "2.6.2");
  }
};

Ring& TheRing() {
  static Ring ring;
  return ring;
}

void Sort(benchmark::State& state, wx::SortColumn column) {
  Ring& r = TheRing();
  if (r.count < 2) {
    state.SkipWithError("WX_BENCH_RING names no keyring");
    return;
  }
  wx::KeyTags tags;
  for (auto _ : state) {
    state.PauseTiming();
    wx::ClearKeyList(r.list, r.count);
    r.count = wx::ReadKeyring(r.path, r.list, "2.6.2");
    state.ResumeTiming();
    wx::SortKeys(r.list, tags, 1, r.count, column);
  }
  state.counters["keys"] = r.count;
}

void BM_SortUserId(benchmark::State& s) { Sort(s, wx::SortUserId); }
void BM_SortSize(benchmark::State& s) { Sort(s, wx::SortSize); }
void BM_SortKeyId(benchmark::State& s) { Sort(s, wx::SortKeyId); }
void BM_SortDate(benchmark::State& s) { Sort(s, wx::SortDate); }
BENCHMARK(BM_SortUserId)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortSize)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortKeyId)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortDate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchNoMatch(benchmark::State& state) {
  Ring& r = TheRing();
  if (r.count < 2) {
    state.SkipWithError("WX_BENCH_RING names no keyring");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(wx::FindUserId(r.list, 1, r.count, "QQQQ"));
  state.counters["keys"] = r.count;
}
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond);

// Reading the ring into the list and releasing it again, as the viewer does.
void BM_ReadAndClear(benchmark::State& state) {
  const char* p = std::getenv("WX_BENCH_RING");
  if (!p) {
    state.SkipWithError("WX_BENCH_RING names no keyring");
    return;
  }
  wx::KeyList list;
  for (auto _ : state) {
    const wx::KeyNumber n = wx::ReadKeyring(p, list, "2.6.2");
    wx::ClearKeyList(list, n);
  }
}
BENCHMARK(BM_ReadAndClear)->Unit(benchmark::kMillisecond);

}  // namespace
