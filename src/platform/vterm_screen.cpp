#include "platform/vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace wx {

namespace {

// DOS colour numbers and ANSI's differ in the order of blue and red; the map is its own
// inverse.
constexpr uint8_t Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 16 colours of the VGA text mode, for the nearest match of any other colour.
struct Rgb {
  int R, G, B;
};
constexpr Rgb DosRgb[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                             {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                             {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                             {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

uint8_t NearestDosColor(int r, int g, int b) {
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    const long dr = r - DosRgb[i].R, dg = g - DosRgb[i].G, db = b - DosRgb[i].B;
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void AppendSgr(std::string& out, uint8_t attr) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  out += std::to_string(fg < 8 ? 30 + Ansi[fg] : 90 + Ansi[fg - 8]);
  out += ';';
  out += std::to_string(40 + Ansi[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

VTermModifier ModifiersOf(const InputEvent& e) {
  int mod = VTERM_MOD_NONE;
  if (e.Shift) mod |= VTERM_MOD_SHIFT;
  if (e.Ctrl) mod |= VTERM_MOD_CTRL;
  if (e.Alt) mod |= VTERM_MOD_ALT;
  return static_cast<VTermModifier>(mod);
}

// What a PC scan code stands for on a terminal: a key or a character, with the
// modifiers the DOS code carries (Shift-F1 has a code of its own, for example).
struct TerminalKey {
  VTermKey Key = VTERM_KEY_NONE;
  uint32_t Ch = 0;
  int Mod = VTERM_MOD_NONE;
};

VTermKey FunctionKey(int n) {
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
}

TerminalKey KeyOfScanCode(uint8_t scan) {
  constexpr int Shift = VTERM_MOD_SHIFT, Ctrl = VTERM_MOD_CTRL, Alt = VTERM_MOD_ALT;
  switch (scan) {
    case key::Up:
      return {VTERM_KEY_UP};
    case key::Down:
      return {VTERM_KEY_DOWN};
    case key::Left:
      return {VTERM_KEY_LEFT};
    case key::Right:
      return {VTERM_KEY_RIGHT};
    case key::Home:
      return {VTERM_KEY_HOME};
    case key::End:
      return {VTERM_KEY_END};
    case key::PgUp:
      return {VTERM_KEY_PAGEUP};
    case key::PgDn:
      return {VTERM_KEY_PAGEDOWN};
    case key::Ins:
      return {VTERM_KEY_INS};
    case key::Del:
      return {VTERM_KEY_DEL};
    case 0x0F:
      return {VTERM_KEY_TAB, 0, Shift};
    case 0x73:
      return {VTERM_KEY_LEFT, 0, Ctrl};
    case 0x74:
      return {VTERM_KEY_RIGHT, 0, Ctrl};
    case 0x75:
      return {VTERM_KEY_END, 0, Ctrl};
    case 0x76:
      return {VTERM_KEY_PAGEDOWN, 0, Ctrl};
    case 0x77:
      return {VTERM_KEY_HOME, 0, Ctrl};
    case 0x84:
      return {VTERM_KEY_PAGEUP, 0, Ctrl};
    case 0x8D:
      return {VTERM_KEY_UP, 0, Ctrl};
    case 0x91:
      return {VTERM_KEY_DOWN, 0, Ctrl};
    case 0x92:
      return {VTERM_KEY_INS, 0, Ctrl};
    case 0x93:
      return {VTERM_KEY_DEL, 0, Ctrl};
    case 0x85:
      return {FunctionKey(11)};
    case 0x86:
      return {FunctionKey(12)};
    case 0x87:
      return {FunctionKey(11), 0, Shift};
    case 0x88:
      return {FunctionKey(12), 0, Shift};
    case 0x89:
      return {FunctionKey(11), 0, Ctrl};
    case 0x8A:
      return {FunctionKey(12), 0, Ctrl};
    case 0x8B:
      return {FunctionKey(11), 0, Alt};
    case 0x8C:
      return {FunctionKey(12), 0, Alt};
    case 0x81:
      return {VTERM_KEY_NONE, '0', Alt};
    case 0x82:
      return {VTERM_KEY_NONE, '-', Alt};
    case 0x83:
      return {VTERM_KEY_NONE, '=', Alt};
    default:
      break;
  }
  if (scan >= 0x3B && scan <= 0x44) return {FunctionKey(scan - 0x3B + 1)};
  if (scan >= 0x54 && scan <= 0x5D) return {FunctionKey(scan - 0x54 + 1), 0, Shift};
  if (scan >= 0x5E && scan <= 0x67) return {FunctionKey(scan - 0x5E + 1), 0, Ctrl};
  if (scan >= 0x68 && scan <= 0x71) return {FunctionKey(scan - 0x68 + 1), 0, Alt};
  if (scan >= 0x78 && scan <= 0x80)
    return {VTERM_KEY_NONE, static_cast<uint32_t>('1' + scan - 0x78), Alt};
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (key::Alt(letter) == scan) return {VTERM_KEY_NONE, static_cast<uint32_t>(letter), Alt};
  }
  return {};
}

}  // namespace

struct VtermScreen::Callbacks {
  static void Output(const char* s, size_t len, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (self->output_) self->output_(s, len);
  }
  static int TermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean != 0;
    return 1;
  }
  static uint8_t DosColor(const VtermScreen& self, VTermColor color, bool foreground) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&color)) return self.textAttr_ & 0x0F;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&color)) return (self.textAttr_ >> 4) & 0x07;
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
      const int i = color.indexed.idx;
      return i < 8 ? Ansi[i] : static_cast<uint8_t>(8 + Ansi[i - 8]);
    }
    vterm_state_convert_color_to_rgb(self.state_, &color);
    return NearestDosColor(color.rgb.red, color.rgb.green, color.rgb.blue);
  }
  static Cell DosCell(const VtermScreen& self, const VTermScreenCell& c) {
    Cell out;
    const uint32_t ch = c.chars[0];
    if (ch == 0) {
      out.Ch = ' ';
    } else if (ch == UINT32_MAX) {  // the right half of a wide character
      out.Ch = WideTail;
    } else {
      out.Ch = ch < 0x20 || ch >= 0x110000 ? U'?' : static_cast<char32_t>(ch);
    }
    uint8_t fg = DosColor(self, c.fg, true);
    uint8_t bg = DosColor(self, c.bg, false);
    if (c.attrs.bold && fg < 8) fg += 8;
    if (c.attrs.reverse) std::swap(fg, bg);
    out.Attr = static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (c.attrs.blink ? 0x80 : 0));
    return out;
  }
};

namespace {

// A child that pours out text (a long listing, a big file) scrolls most of it off the
// screen, and emulating every scroll costs libvterm a move of the whole screen. Text and
// colour changes cannot change anything but the cursor, the cells and the pen, so they
// can be left out when enough line feeds follow: from any row, 24 reach the bottom and
// 25 more make every row a fresh one, written only by what follows. Cutting after CR LF
// puts the cursor in column 1 both ways, and the colour changes left out are still
// applied, so the screen comes out cell for cell the same.
constexpr int LineFeedsThatRenewTheScreen = 2 * ScreenRows;
// A colour change cut at the end of one piece waits for the next; one longer than this
// is no colour change we know.
constexpr size_t CarryLimit = 256;

bool IsPlainByte(unsigned char c, unsigned char previous) {
  if (c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a') return true;
  if (c < 0x20 || c == 0x7F) return false;
  return !(previous == 0xC2 && c >= 0x80 && c < 0xA0);  // a C1 control in UTF-8
}

// The length of the SGR sequence (ESC [ digits ; : m) at text[at], 0 when there is
// none, npos when the text ends inside what may still become one.
size_t SgrLength(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i == text.size()) return std::string_view::npos;
  if (text[i] != '[') return 0;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'm') return i - at + 1;
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return 0;
  }
  return std::string_view::npos;
}

// How much of the plain text text[0, end) can be left out.
size_t PlainTextToSkip(std::string_view text, size_t end) {
  int lineFeeds = 0;
  for (size_t i = end; i-- > 1;) {
    if (text[i] != '\n') continue;
    if (lineFeeds >= LineFeedsThatRenewTheScreen && text[i - 1] == '\r') return i + 1;
    ++lineFeeds;
  }
  return 0;
}

}  // namespace

VtermScreen::VtermScreen(const ScreenBuffer& start, uint8_t textAttr, Output output, int firstRow)
    : textAttr_(textAttr), output_(std::move(output)), top_(std::clamp(firstRow, 1, ScreenRows) - 1) {
  vt_ = vterm_new(ScreenRows - top_, ScreenCols);
  vterm_set_utf8(vt_, 1);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks screenCallbacks = {
      nullptr, nullptr, nullptr, &Callbacks::TermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  // A full-screen child (an editor) that switches to the alternate screen leaves ours
  // as it found it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // The replay must not answer anything towards the child: the callback comes after.
  const std::string replay = ReplaySequence(start, top_ + 1);
  vterm_input_write(vt_, replay.data(), replay.size());
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

void VtermScreen::Feed(const char* bytes, size_t len) {
  if (!plain_) {
    vterm_input_write(vt_, bytes, len);
    return;
  }
  std::string joined;
  std::string_view text(bytes, len);
  if (!carry_.empty()) {
    joined = carry_ + std::string(text);
    carry_.clear();
    text = joined;
  }
  // The plain part: text, the controls above and colour changes.
  std::vector<std::pair<size_t, size_t>> colourChanges;
  size_t end = 0;
  unsigned char previous = lastByte_;
  bool cutInSequence = false;
  while (end < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[end]);
    if (c == 0x1B) {
      const size_t n = SgrLength(text, end);
      if (n == std::string_view::npos) cutInSequence = text.size() - end <= CarryLimit;
      if (n == 0 || n == std::string_view::npos) break;
      colourChanges.emplace_back(end, n);
      end += n;
      previous = 'm';
      continue;
    }
    if (!IsPlainByte(c, previous)) break;
    previous = c;
    ++end;
  }
  size_t feedEnd = text.size();
  if (cutInSequence) {
    carry_ = std::string(text.substr(end));
    feedEnd = end;
  } else {
    plain_ = end == text.size();
  }
  const size_t skip = PlainTextToSkip(text, end);
  for (const auto& [at, n] : colourChanges) {
    if (at < skip) vterm_input_write(vt_, text.data() + at, n);
  }
  if (feedEnd > skip) vterm_input_write(vt_, text.data() + skip, feedEnd - skip);
  if (feedEnd > 0) lastByte_ = static_cast<unsigned char>(text[feedEnd - 1]);
}

void VtermScreen::CopyTo(ScreenBuffer& screen) const {
  VTermScreenCell c;
  for (int row = 0; row < ScreenRows - top_; ++row) {
    for (int col = 0; col < ScreenCols; ++col) {
      if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) continue;
      screen.At(col + 1, row + 1 + top_) = Callbacks::DosCell(*this, c);
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  screen.Cursor.Row = std::clamp(pos.row + 1 + top_, 1 + top_, ScreenRows);
  screen.Cursor.Col = std::clamp(pos.col + 1, 1, ScreenCols);
  screen.Cursor.Visible = cursorVisible_;
}

void VtermScreen::SendKey(const InputEvent& e) {
  if (e.Kind != InputEvent::Type::Key) return;
  const VTermModifier mod = ModifiersOf(e);
  const uint8_t high = static_cast<uint8_t>(e.Code >> 8), low = static_cast<uint8_t>(e.Code);
  if (high != 0 && low == 0) {  // a character, in code page 437
    switch (e.Code) {
      case key::Enter:
        return vterm_keyboard_key(vt_, VTERM_KEY_ENTER, mod);
      case key::Esc:
        return vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, mod);
      case key::Backspace:
        return vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, mod);
      case key::Tab:
        return vterm_keyboard_key(vt_, VTERM_KEY_TAB, mod);
      default:
        break;
    }
    if (high <= 26) {  // Ctrl-A ... Ctrl-Z
      return vterm_keyboard_unichar(vt_, 'a' + high - 1,
                                    static_cast<VTermModifier>(mod | VTERM_MOD_CTRL));
    }
    if (high < 0x20) {  // Ctrl-\ ] ^ _ as their control bytes
      return vterm_keyboard_unichar(vt_, high, VTERM_MOD_NONE);
    }
    const char32_t ch = e.Unicode != 0 ? e.Unicode : Cp437ToUnicode(high);
    return vterm_keyboard_unichar(vt_, ch, mod);
  }
  // A key the system has no code for, or a character without a code page 437 form: as
  // typed (a pass phrase is what the user typed).
  if (e.Code == 0 || e.Code == key::OtherChar) {
    if (e.Unicode != 0 && e.Unicode < 0x110000) vterm_keyboard_unichar(vt_, e.Unicode, mod);
    return;
  }
  const TerminalKey k = KeyOfScanCode(low);
  const auto withMods = static_cast<VTermModifier>(mod | k.Mod);
  if (k.Key != VTERM_KEY_NONE) {
    vterm_keyboard_key(vt_, k.Key, withMods);
  } else if (k.Ch != 0) {
    vterm_keyboard_unichar(vt_, k.Ch, withMods);
  }
}

std::string ReplaySequence(const ScreenBuffer& screen, int firstRow) {
  std::string out = "\x1b[?7l";
  int attr = -1;
  const int top = std::clamp(firstRow, 1, ScreenRows) - 1;
  for (int row = top + 1; row <= ScreenRows; ++row) {
    out += "\x1b[" + std::to_string(row - top) + ";1H";
    for (int col = 1; col <= ScreenCols; ++col) {
      const Cell& c = screen.At(col, row);
      if (c.Attr != attr) {
        AppendSgr(out, c.Attr);
        attr = c.Attr;
      }
      if (c.Ch == WideTail) continue;  // the wide character before it covers it
      const int b = UnicodeToCp437(c.Ch);
      AppendUtf8(out, b >= 0 ? Cp437ToUnicode(static_cast<uint8_t>(b)) : c.Ch);
    }
  }
  out += "\x1b[0m\x1b[?7h\x1b[" + std::to_string(std::max(screen.Cursor.Row - top, 1)) + ';' +
         std::to_string(screen.Cursor.Col) + 'H';
  out += screen.Cursor.Visible ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

}  // namespace wx
