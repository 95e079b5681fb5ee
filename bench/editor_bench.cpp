// Bytes the renderer sends while the message viewer moves through a long message: a Down
// that moves the bar one row, and a Down on the last text row that scrolls the page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/edit_file.h"
#include "platform/renderer.h"
#include "doubles/test_clock.h"
#include "doubles/test_terminal.h"
#include "ui/console.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace wx {
namespace {

// The screen the viewer shows on a 100-line message after `downs` presses of Down.
ScreenBuffer ViewerAfter(int downs) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "wx-editor-bench.msg").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= 100; ++i)
      out << (i % 7 == 0 ? " DW> a quoted line, number " : "An ordinary line of text, number ") << i
          << "\r\n";
  }
  TestClock clock;
  TestTerminal term(clock);
  Console con(term, clock);
  InputPump pump(con);
  Keyboard kbd(pump);
  Mouse mouse(pump);
  WindowStack windows(con);
  ColorSet colors;
  Ui ui{con, kbd, mouse, windows, colors, {}};
  Settings settings;
  PgpEnvironment env;
  KeyringState keyring;
  Services services{ui, settings, env};
  EditorContext ctx{services, keyring, {}, {}};
  uint64_t at = 0;
  for (int i = 0; i < downs; ++i) term.Push(InputEvent::Key(key::Down), at += 10);
  term.SetIdleLimitMs(100);
  try {
    EditFile(ctx, EditRequest::FullScreen(file, 1, colors, file));
  } catch (const ScriptExhausted&) {
  }
  std::filesystem::remove(file);
  return term.Presented();
}

void Measure(benchmark::State& state, int downsBefore) {
  const ScreenBuffer before = ViewerAfter(downsBefore);
  const ScreenBuffer after = ViewerAfter(downsBefore + 1);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Renderer renderer;
    renderer.Render(before);
    state.ResumeTiming();
    const std::string out = renderer.Render(after);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ViewerDownMovesTheBar(benchmark::State& state) {
  Measure(state, 5);
}
BENCHMARK(BM_ViewerDownMovesTheBar);

// 22 Downs put the bar on the last text row; the next one scrolls the text by a line.
void BM_ViewerDownScrolls(benchmark::State& state) {
  Measure(state, 22);
}
BENCHMARK(BM_ViewerDownScrolls);

}  // namespace
}  // namespace wx
