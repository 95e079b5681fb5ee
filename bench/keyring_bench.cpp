// Reading and listing a public keyring of 1,000 keys, laid out as PGP 2.x writes them
// (key, trust, user ID, trust, two signatures with trust each), against gpg1 and
// pgpdump on the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "keyring/fingerprint.h"
#include "keyring/key_format.h"
#include "keyring/keyring_reader.h"
#include "support/strings.h"

namespace {

std::string Packet(uint8_t tag, const std::string& body) {
  std::string out(1, static_cast<char>(0x80 | (tag << 2) | (body.size() < 256 ? 0 : 1)));
  if (body.size() >= 256) out += static_cast<char>(body.size() >> 8);
  out += static_cast<char>(body.size());
  return out + body;
}

std::string Random(std::mt19937& gen, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

std::string BE16(uint16_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Written once per run into the temporary directory.
class Keyring1000 {
 public:
  Keyring1000() {
    std::mt19937 gen(1000);
    std::string ring;
    for (int i = 1; i <= 1000; ++i) {
      std::string n = Random(gen, 128);
      n[0] = static_cast<char>(n[0] | 0x80);
      uint32_t created = 600000000 + static_cast<uint32_t>(i) * 86400;
      std::string key =
          "\x03" +
          std::string{static_cast<char>(created >> 24), static_cast<char>(created >> 16),
                      static_cast<char>(created >> 8), static_cast<char>(created)} +
          BE16(0) + "\x01" + BE16(1024) + n + BE16(5) + "\x11";
      std::string sig = "\x03\x05\x10" + Random(gen, 12) + "\x01\x01" + Random(gen, 2) +
                        BE16(1024) + "\x80" + Random(gen, 127);
      ring += Packet(6, key) + Packet(12, "\x05") +
              Packet(13, "Keyholder " + std::to_string(i) + " <k" + std::to_string(i) +
                             "@example.org>") +
              Packet(12, "\x03") + Packet(2, sig) + Packet(12, "\x07") + Packet(2, sig) +
              Packet(12, "\x07");
    }
    dir_ =
        std::filesystem::temp_directory_path() / ("wx-keyring-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::permissions(dir_ / "home", std::filesystem::perms::owner_all);
    std::ofstream(path()) << ring;
  }
  ~Keyring1000() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path() const { return (dir_ / "pubring.pgp").string(); }
  std::string home() const { return (dir_ / "home").string(); }

 private:
  std::filesystem::path dir_;
};

const Keyring1000& Ring() {
  static Keyring1000 ring;
  return ring;
}

void BM_ReadKeyring(benchmark::State& state) {
  wx::KeyList list;
  for (auto _ : state) {
    uint16_t count = 0;
    wx::ReadKeyring(Ring().path(), list, count, "2.6.2");
    if (count != 1000) state.SkipWithError("wrong count");
    wx::ClearKeyList(list, count);
  }
}
BENCHMARK(BM_ReadKeyring)->Unit(benchmark::kMicrosecond);

// Reading plus the text of every list row: type, size, key ID, date, user ID.
void BM_ReadAndListKeyring(benchmark::State& state) {
  wx::KeyList list;
  for (auto _ : state) {
    uint16_t count = 0;
    wx::ReadKeyring(Ring().path(), list, count, "2.6.2");
    size_t chars = 0;
    for (uint16_t i = 1; i <= count; ++i) {
      const wx::KeyEntry& e = list[i];
      std::string bits = wx::IntToStr(e.Bits);
      std::string row = (e.IsSecret ? "sec" : "pub") + std::string(6 - bits.size(), ' ') + bits +
                        " " + wx::HexLong(e.KeyId) + " " + wx::FormatKeyDate(e.Created) + " " +
                        e.UserId;
      wx::PadRight(row, ' ', 76);
      chars += row.size();
    }
    benchmark::DoNotOptimize(chars);
    wx::ClearKeyList(list, count);
  }
}
BENCHMARK(BM_ReadAndListKeyring)->Unit(benchmark::kMicrosecond);

void BM_FingerprintsOfAllKeys(benchmark::State& state) {
  wx::KeyList list;
  uint16_t count = 0;
  wx::ReadKeyring(Ring().path(), list, count, "2.6.2");
  for (auto _ : state) {
    for (uint16_t i = 1; i <= count; ++i) {
      list[i].Fingerprint.clear();
      wx::ComputeFingerprint(Ring().path(), list[i]);
    }
  }
  wx::ClearKeyList(list, count);
}
BENCHMARK(BM_FingerprintsOfAllKeys)->Unit(benchmark::kMicrosecond);

// The same file listed by the outside tools, for comparison.
void RunTool(benchmark::State& state, const std::string& command) {
  for (auto _ : state)
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
      state.SkipWithError(command.c_str());
}

void BM_Gpg1ListKeys(benchmark::State& state) {
  RunTool(state, "gpg1 --homedir '" + Ring().home() +
                     "' --batch --no-options --no-default-keyring --keyring '" + Ring().path() +
                     "' --list-keys");
}
BENCHMARK(BM_Gpg1ListKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pgpdump(benchmark::State& state) {
  RunTool(state, "pgpdump '" + Ring().path() + "'");
}
BENCHMARK(BM_Pgpdump)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
