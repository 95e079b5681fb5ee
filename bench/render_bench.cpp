// Bytes the renderer sends for two typical frames: the first paint of a busy screen
// (a shaded desktop, a framed menu with a shadow, title and status lines) and a
// selection bar that moves down one row in that menu.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/renderer.h"

namespace wx {
namespace {

// Draws a menu screen cell by cell into a ScreenBuffer and reports how many bytes Renderer turns
// it into, beside the time taken. BusyScreen paints from back to front, with Item and Text filling
// the rows, and both benchmarks feed its result to a new Renderer on every pass.
constexpr int kMenuLeft = 24, kMenuTop = 5, kMenuWidth = 34;
constexpr uint8_t kNormal = 0x1F, kHot = 0x1E, kBar = 0x70, kBarHot = 0x74, kBorder = 0x1B;
const char* const kItems[] = {"Sign message",      "Clear-sign message",
                              "Encrypt message",   "Sign and encrypt",
                              "Check signature",   "Decrypt message",
                              "Collar message",    "Uncollar message",
                              "Grab public keys",  "Insert public key",
                              "Key management",    "Group management",
                              "View/edit message", "Quit"};
constexpr int kItemCount = sizeof kItems / sizeof kItems[0];

// Columns count from 1, and text past ScreenCols is cut off. Only the right edge is checked, so
// col and row must already lie on the screen.
void Text(ScreenBuffer& s, int col, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= ScreenCols; ++i)
    s.At(col + static_cast<int>(i), row) = Cell{static_cast<uint8_t>(text[i]), attr};
}

// Index 0 lands on row 6, just under the frame's top edge. The text is padded to 32 columns, 25 to
// 56, so the bar fills the whole inside and leaves both borders alone.
void Item(ScreenBuffer& s, int index, bool bar) {
  const int row = kMenuTop + 1 + index;
  std::string line = "  " + std::string(kItems[index]);
  line.resize(kMenuWidth - 2, ' ');
  Text(s, kMenuLeft + 1, row, line, bar ? kBar : kNormal);
  // Two leading blanks put the first letter at column 27. This has to follow Text, which gives the
  // whole row one attribute.
  s.At(kMenuLeft + 3, row).attr = bar ? kBarHot : kHot;  // the hot letter
}

// A barAt outside 0 to 13 draws the menu with no bar.
ScreenBuffer BusyScreen(int barAt) {
  ScreenBuffer s;
  for (int row = 2; row < ScreenRows; ++row)
    for (int col = 1; col <= ScreenCols; ++col) s.At(col, row) = Cell{0xB1, 0x17};
  std::string title = " Wendax 1.0  -  PGP front-end            Message: C:\\FIDO\\NETMAIL\\17.MSG";
  title.resize(ScreenCols, ' ');
  Text(s, 1, 1, title, 0x30);
  std::string status = " F1 Help  \x18\x19 Select  Enter Run  Esc Quit";
  status.resize(ScreenCols, ' ');
  Text(s, 1, ScreenRows, status, 0x30);
  // With 14 items the frame spans rows 5 to 20 and columns 24 to 57.
  const int bottom = kMenuTop + kItemCount + 1, right = kMenuLeft + kMenuWidth - 1;
  for (int col = kMenuLeft; col <= right; ++col) {
    s.At(col, kMenuTop) = Cell{0xCD, kBorder};
    s.At(col, bottom) = Cell{0xCD, kBorder};
  }
  for (int row = kMenuTop; row <= bottom; ++row) {
    s.At(kMenuLeft, row) = Cell{0xBA, kBorder};
    s.At(right, row) = Cell{0xBA, kBorder};
  }
  // The corners replace edge characters set by the loops above and keep their border colour.
  s.At(kMenuLeft, kMenuTop).ch = 0xC9;
  s.At(right, kMenuTop).ch = 0xBB;
  s.At(kMenuLeft, bottom).ch = 0xC8;
  s.At(right, bottom).ch = 0xBC;
  Text(s, kMenuLeft + 11, kMenuTop, " Main menu ", 0x1E);
  for (int i = 0; i < kItemCount; ++i) Item(s, i, i == barAt);
  // The shadow: two columns right, one row below, characters kept in dark grey.
  for (int row = kMenuTop + 1; row <= bottom + 1; ++row)
    for (int col = right + 1; col <= right + 2; ++col) s.At(col, row).attr = 0x08;
  // Only attributes change, so the desktop must be drawn before the shadow.
  for (int col = kMenuLeft + 2; col <= right + 2; ++col) s.At(col, bottom + 1).attr = 0x08;
  s.cursor.visible = false;
  return s;
}

void BM_FirstPaintBusyScreen(benchmark::State& state) {
  const ScreenBuffer screen = BusyScreen(0);
  size_t bytes = 0;
  for (auto _ : state) {
    // Made anew on each pass, so that no earlier frame exists to compare with.
    Renderer renderer;
    const std::string out = renderer.Render(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstPaintBusyScreen);

void BM_BarMovesOneRow(benchmark::State& state) {
  const ScreenBuffer before = BusyScreen(3);
  // Differs from the first screen only in rows 9 and 10, where the bar leaves item 3 for item 4.
  const ScreenBuffer after = BusyScreen(4);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Renderer renderer;
    // Gives the renderer its previous frame, off the clock and out of the byte count.
    renderer.Render(before);
    state.ResumeTiming();
    const std::string out = renderer.Render(after);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BarMovesOneRow);

}  // namespace
}  // namespace wx
