// A small program on the real terminal for the end-to-end tests and the idle check: it
// draws a frame, every colour and the code page 437 glyphs, echoes each key and mouse
// event, and leaves the way a key asks: F10 a normal end, e an exception caught in main,
// q exit() past every destructor, a abort, s a crash signal; d drops the keys
// typed in the second after it.
// --dump FILE writes the cell buffer after every present; --pid FILE its process id;
// --plain starts with plain lines until a key; --poll MS waits for keys in passes of MS
// milliseconds, as the console's loops do.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/tty_terminal.h"

namespace wx {
namespace {

void Text(ScreenBuffer& s, int col, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= ScreenCols; ++i)
    s.At(col + static_cast<int>(i), row) = Cell{Cp437ToUnicode(static_cast<uint8_t>(text[i])), attr};
}

void Frame(ScreenBuffer& s, int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s.At(x, y) = Cell{' ', attr};
  for (int x = x1; x <= x2; ++x) s.At(x, y1).Ch = s.At(x, y2).Ch = Cp437ToUnicode(0xCD);
  for (int y = y1; y <= y2; ++y) s.At(x1, y).Ch = s.At(x2, y).Ch = Cp437ToUnicode(0xBA);
  s.At(x1, y1).Ch = Cp437ToUnicode(0xC9);
  s.At(x2, y1).Ch = Cp437ToUnicode(0xBB);
  s.At(x1, y2).Ch = Cp437ToUnicode(0xC8);
  s.At(x2, y2).Ch = Cp437ToUnicode(0xBC);
}

ScreenBuffer Picture() {
  ScreenBuffer s;
  for (Cell& c : s.Cells) c = Cell{Cp437ToUnicode(0xB0), 0x17};
  Frame(s, 5, 3, 70, 14, 0x1F);
  Text(s, 27, 3, " Terminal test ", 0x1E);
  for (int fg = 0; fg < 16; ++fg)
    s.At(8 + 2 * fg, 5) = Cell{Cp437ToUnicode(static_cast<uint8_t>('A' + fg)), static_cast<uint8_t>(fg)};
  for (int bg = 0; bg < 8; ++bg)
    Text(s, 8 + 4 * bg, 6, ' ' + std::to_string(bg) + "  ", static_cast<uint8_t>(bg << 4 | 15));
  for (int ch = 1; ch < 32; ++ch) s.At(7 + ch, 7) = Cell{Cp437ToUnicode(static_cast<uint8_t>(ch)), 0x1F};
  s.At(40, 7) = Cell{Cp437ToUnicode(127), 0x1F};
  for (int ch = 128; ch < 256; ++ch)
    s.At(8 + (ch - 128) % 60, 8 + (ch - 128) / 60) = Cell{Cp437ToUnicode(static_cast<uint8_t>(ch)), 0x1A};
  Text(s, 8, 12, "Blinking", 0x8E);
  Text(s, 20, 12, "bright on grey", 0x79);
  std::string status = " F10 Quit  e exception  a abort  s crash  b block cursor  h hide cursor";
  status.resize(ScreenCols, ' ');
  Text(s, 1, ScreenRows, status, 0x30);
  s.At(ScreenCols, ScreenRows) = Cell{Cp437ToUnicode(0xDB), 0x3E};  // the bottom-right cell must not scroll
  s.Cursor = CursorState{};
  s.Cursor.Col = 10;
  s.Cursor.Row = 20;
  return s;
}

void Dump(const char* path, const ScreenBuffer& s) {
  if (!path) return;
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    for (const Cell& c : s.Cells) out.put(static_cast<char>(Cp437Shown(c.Ch))).put(static_cast<char>(c.Attr));
    out << s.Cursor.Col << ' ' << s.Cursor.Row << ' ' << s.Cursor.Visible << ' '
        << int(s.Cursor.Start) << ' ' << int(s.Cursor.End) << '\n';
  }
  std::rename(tmp.c_str(), path);
}

std::string Describe(const InputEvent& e) {
  char line[80];
  if (e.Kind == InputEvent::Type::Key) {
    std::snprintf(line, sizeof line, "Key 0x%04X%s%s%s U+%04X", e.Code, e.Shift ? " shift" : "",
                  e.Ctrl ? " ctrl" : "", e.Alt ? " alt" : "", static_cast<unsigned>(e.Unicode));
  } else {
    const char* what = e.Kind == InputEvent::Type::MousePress  ? "press"
                       : e.Kind == InputEvent::Type::MouseDrag ? "drag"
                                                               : "release";
    std::snprintf(line, sizeof line, "Mouse %s %d at %d,%d", what, e.Button, e.Col, e.Row);
  }
  return line;
}

int Run(int argc, char** argv) {
  const char* dump = nullptr;
  bool plain = false;
  int pass_ms = 3600 * 1000;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dump") && i + 1 < argc) dump = argv[++i];
    if (!std::strcmp(argv[i], "--pid") && i + 1 < argc) {
      std::ofstream(argv[++i]) << getpid() << '\n';
    }
    if (!std::strcmp(argv[i], "--plain")) plain = true;
    if (!std::strcmp(argv[i], "--poll") && i + 1 < argc) pass_ms = std::atoi(argv[++i]);
  }
  if (auto error = CheckInteractiveTerminal()) {
    std::fprintf(stderr, "wendax: %s\n", error->c_str());
    return 1;
  }
  TtyTerminal terminal;
  InputEvent event;
  if (plain) {
    terminal.WritePlain("\xFE Plain mode: press a key\n");
    while (!terminal.ReadEvent(event, 60000)) {
    }
    terminal.WritePlain("\xFE Plain key: " + Describe(event) + "\n");
  }
  terminal.EnterFullScreen();
  ScreenBuffer screen = Picture();
  const auto held = terminal.QueryHeldModifiers();
  Text(screen, 44, 12, held ? "modifiers known" : "modifiers unknown", 0x1F);
  int line = 0;
  for (;;) {
    terminal.Present(screen);
    Dump(dump, screen);
    while (!terminal.ReadEvent(event, pass_ms)) terminal.Present(screen);
    std::string text = Describe(event);
    text.resize(40, ' ');
    Text(screen, 10, 16 + line % 8, text, 0x07);
    Text(screen, 10, 24, "Last " + text, 0x0F);
    ++line;
    if (event.Kind != InputEvent::Type::Key) continue;
    switch (event.Code) {
      case key::F10:
        return 0;
      case 0x6500:  // e
        throw std::runtime_error("asked for");
      case 0x7100:  // q: past every destructor
        std::exit(4);
      case 0x6100:  // a
        std::abort();
      case 0x7300:  // s
        raise(SIGSEGV);
        break;
      case 0x6400:  // d: keys typed in the next second are dropped
        terminal.Present(screen);
        usleep(1000 * 1000);
        terminal.DiscardInput();
        break;
      case 0x6200:  // b
        screen.Cursor.Start = screen.Cursor.IsBlock() ? 6 : 0;
        break;
      case 0x6800:  // h
        screen.Cursor.Visible = !screen.Cursor.Visible;
        break;
      default:
        break;
    }
    screen.Cursor.End = screen.Cursor.Start == 0 ? 8 : 7;
  }
}

}  // namespace
}  // namespace wx

int main(int argc, char** argv) {
  try {
    return wx::Run(argc, argv);
  } catch (const std::exception& e) {
    std::printf("caught: %s\n", e.what());
    return 3;
  }
}
