// In-process figures on synthetic rings and the in-memory terminal, for working on the
// reader; the user-facing keyring figures (a whole wendax on a pty, rings made by gpg1 and
// gpg 2, beside gpg, gpg1 and pgpdump) are scripts/bench-keyring.sh's.
// Reading and listing a public keyring of 1,000 keys, laid out as PGP 2.x writes them
// (key, trust, user ID, trust, two signatures with trust each), and opening the keyring
// viewer on it, against gpg1 and pgpdump on the same file in the same run. Also the bytes
// the renderer sends to the terminal for one Down key in the viewer. Then OpenPGP
// version 4 rings as gpg1 writes them (RSA 2048 key, user ID, self-signature, subkey,
// binding) of 1,000, 5,000 and 10,000 keys: the viewer opened, gpg1 and pgpdump listing.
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
#include "keyring/keyring_viewer.h"
#include "platform/renderer.h"
#include "doubles/test_clock.h"
#include "doubles/test_terminal.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "support/strings.h"
#include "ui/console.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/ui.h"
#include "ui/window_stack.h"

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
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "wx-keyring-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ / "home");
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
    uint16_t count = wx::ReadKeyring(Ring().path(), list, "2.6.2");
    if (count != 1000) state.SkipWithError("wrong count");
    wx::ClearKeyList(list, count);
  }
}
BENCHMARK(BM_ReadKeyring)->Unit(benchmark::kMicrosecond);

// Reading plus the text of every list row: type, size, key ID, date, user ID.
void BM_ReadAndListKeyring(benchmark::State& state) {
  wx::KeyList list;
  for (auto _ : state) {
    uint16_t count = wx::ReadKeyring(Ring().path(), list, "2.6.2");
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
  uint16_t count = wx::ReadKeyring(Ring().path(), list, "2.6.2");
  for (auto _ : state) {
    for (uint16_t i = 1; i <= count; ++i) {
      list[i].Fingerprint.clear();
      wx::ComputeFingerprint(Ring().path(), list[i]);
    }
  }
  wx::ClearKeyList(list, count);
}
BENCHMARK(BM_FingerprintsOfAllKeys)->Unit(benchmark::kMicrosecond);

// The viewer's whole screen services on the in-memory terminal; with a renderer, every
// presented frame is also turned into the bytes a real terminal would get.
class ViewerScreens {
 public:
  class CountingTerminal : public wx::TestTerminal {
   public:
    explicit CountingTerminal(wx::TestClock& clock) : TestTerminal(clock), clock_(clock) {}
    void Present(const wx::ScreenBuffer& screen) override {
      TestTerminal::Present(screen);
      if (!render) return;
      bytes += renderer.Render(screen).size();
      if (clock_.NowMs() < countFromMs) before = bytes;
    }
    bool render = false;
    wx::Renderer renderer;
    size_t bytes = 0;
    uint64_t countFromMs = 0;  // frames presented before this test time are not counted
    size_t before = 0;

   private:
    wx::TestClock& clock_;
  };

  ViewerScreens() { mouse.MouseReset(); }
  void View() {
    wx::ViewKeyringRequest request;
    request.KeyringName = ring.empty() ? Ring().path() : ring;
    request.Colors = wx::BrowserColors::From(colors);
    wx::ViewKeyring(services, keyring, request);
  }

  wx::TestClock clock;
  CountingTerminal term{clock};
  wx::Console con{term, clock};
  wx::InputPump pump{con};
  wx::Keyboard kbd{pump};
  wx::Mouse mouse{pump};
  wx::WindowStack windows{con};
  wx::ColorSet colors;
  wx::Ui ui{con, kbd, mouse, windows, colors, {}};
  wx::KeyringState keyring;
  wx::KeyList& list = keyring.List;
  wx::Settings settings;
  wx::PgpEnvironment env;
  wx::Services services{ui, settings, env};
  std::string ring;  // empty: the 1,000 PGP 2.x keys
};

// Reading the 1,000 keys, drawing the viewer, and closing it on Esc.
void BM_OpenKeyringViewer(benchmark::State& state) {
  ViewerScreens v;
  for (auto _ : state) {
    v.term.Key(wx::key::Esc);
    v.View();
  }
}
BENCHMARK(BM_OpenKeyringViewer)->Unit(benchmark::kMicrosecond);

// Bytes to the terminal per Down key: within the page the bar moves one row (two rows,
// the bottom edge's user ID and perhaps a scroll mark change); on the last row the whole
// list scrolls by one.
void BytesPerDown(benchmark::State& state, int downsBefore, int downs) {
  double perDown = 0;
  for (auto _ : state) {
    ViewerScreens v;
    v.term.render = true;
    uint64_t at = 0;
    for (int i = 0; i < downsBefore; ++i) v.term.Push(wx::InputEvent::Key(wx::key::Down), at += 50);
    const uint64_t measured = at += 50;  // the frame before the first measured Down
    for (int i = 0; i < downs; ++i) v.term.Push(wx::InputEvent::Key(wx::key::Down), at += 50);
    v.term.Push(wx::InputEvent::Key(wx::key::Esc), at += 50);
    v.term.countFromMs = measured + 50;  // when the first measured Down is read
    v.View();
    // The last Down's frame is presented while Esc is awaited; closing the window after
    // Esc presents nothing more.
    perDown = static_cast<double>(v.term.bytes - v.term.before) / downs;
  }
  state.counters["bytes_per_down"] = perDown;
}
void BM_BytesPerDownBarMove(benchmark::State& state) {
  BytesPerDown(state, 0, 16);
}
BENCHMARK(BM_BytesPerDownBarMove)->Iterations(1);
void BM_BytesPerDownScroll(benchmark::State& state) {
  BytesPerDown(state, 17, 16);
}
BENCHMARK(BM_BytesPerDownScroll)->Iterations(1);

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

// Version 4 rings of n keys, written once per run.
std::string Packet4(uint8_t tag, const std::string& body) {
  std::string out(1, static_cast<char>(0x80 | (tag << 2) | 1));  // two length bytes
  return out + BE16(static_cast<uint16_t>(body.size())) + body;
}

class V4Keyring {
 public:
  explicit V4Keyring(int n) {
    std::mt19937 gen(static_cast<unsigned>(n));
    auto mpi = [&](uint16_t bits) {
      std::string v = Random(gen, (bits + 7) / 8);
      v[0] = static_cast<char>(v[0] | 0x80);
      return BE16(bits) + v;
    };
    auto key = [&](uint32_t created) {
      return std::string("\x04") +
             std::string{static_cast<char>(created >> 24), static_cast<char>(created >> 16),
                         static_cast<char>(created >> 8), static_cast<char>(created)} +
             "\x01" + mpi(2048) + BE16(17) + std::string("\x01\x00\x01", 3);
    };
    auto sig = [&](uint8_t type) {
      std::string hashed = "\x05\x02" + Random(gen, 4) + "\x02\x1B\x03";
      return "\x04" + std::string(1, static_cast<char>(type)) + "\x01\x08" +
             BE16(static_cast<uint16_t>(hashed.size())) + hashed + BE16(10) + "\x09\x10" +
             Random(gen, 8) + Random(gen, 2) + mpi(2048);
    };
    std::string ring;
    for (int i = 1; i <= n; ++i) {
      const uint32_t created = 1200000000 + static_cast<uint32_t>(i) * 3600;
      ring += Packet4(6, key(created)) +
              Packet4(13, "Keyholder " + std::to_string(i) + " <k" + std::to_string(i) +
                              "@example.org>") +
              Packet4(2, sig(0x13)) + Packet4(14, key(created)) + Packet4(2, sig(0x18));
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("wx-v4-bench-" + std::to_string(getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::permissions(dir_ / "home", std::filesystem::perms::owner_all);
    std::ofstream(path()) << ring;
  }
  ~V4Keyring() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path() const { return (dir_ / "pubring.gpg").string(); }
  std::string home() const { return (dir_ / "home").string(); }

 private:
  std::filesystem::path dir_;
};

const V4Keyring& V4Ring(int n) {
  static V4Keyring k1000(1000), k5000(5000), k10000(10000);
  return n == 1000 ? k1000 : n == 5000 ? k5000 : k10000;
}

void BM_OpenViewerV4(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ViewerScreens v;
  v.ring = V4Ring(n).path();
  for (auto _ : state) {
    v.term.Key(wx::key::Esc);
    v.View();
  }
  uint16_t count = wx::ReadKeyring(v.ring, v.list, "2.6.2");
  if (count != n) state.SkipWithError("not every key listed");
  wx::ClearKeyList(v.list, count);
  state.counters["keys"] = n;
}
BENCHMARK(BM_OpenViewerV4)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Gpg1ListKeysV4(benchmark::State& state) {
  const V4Keyring& r = V4Ring(static_cast<int>(state.range(0)));
  RunTool(state, "gpg1 --homedir '" + r.home() +
                     "' --batch --no-options --no-default-keyring --keyring '" + r.path() +
                     "' --list-keys");
}
BENCHMARK(BM_Gpg1ListKeysV4)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PgpdumpV4(benchmark::State& state) {
  RunTool(state, "pgpdump '" + V4Ring(static_cast<int>(state.range(0))).path() + "'");
}
BENCHMARK(BM_PgpdumpV4)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
