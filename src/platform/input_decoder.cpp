#include "platform/input_decoder.h"

#include <termkey.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/cp437.h"

namespace wx {

namespace {

bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// PC scan codes of Alt with the digit row and its two neighbours.
uint16_t AltNonLetter(char32_t c) {
  if (c >= '1' && c <= '9') return static_cast<uint16_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

uint16_t ScanCodeOf(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_UP:
      return key::Up;
    case TERMKEY_SYM_DOWN:
      return key::Down;
    case TERMKEY_SYM_LEFT:
      return key::Left;
    case TERMKEY_SYM_RIGHT:
      return key::Right;
    // ESC [ 1 ~ and ESC [ 4 ~ are Home and End on the Linux console, in tmux and screen.
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return key::Home;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return key::End;
    case TERMKEY_SYM_PAGEUP:
      return key::PgUp;
    case TERMKEY_SYM_PAGEDOWN:
      return key::PgDn;
    case TERMKEY_SYM_INSERT:
      return key::Ins;
    case TERMKEY_SYM_DELETE:
      return key::Del;
    case TERMKEY_SYM_BEGIN:
      return 0x4C;  // keypad 5
    default:
      return 0;
  }
}

// The keypad in application mode sends keys of its own; they type their characters.
char32_t KeypadCharacter(TermKeySym sym) {
  if (sym >= TERMKEY_SYM_KP0 && sym <= TERMKEY_SYM_KP9) return U'0' + (sym - TERMKEY_SYM_KP0);
  switch (sym) {
    case TERMKEY_SYM_KPPLUS:
      return '+';
    case TERMKEY_SYM_KPMINUS:
      return '-';
    case TERMKEY_SYM_KPMULT:
      return '*';
    case TERMKEY_SYM_KPDIV:
      return '/';
    case TERMKEY_SYM_KPCOMMA:
      return ',';
    case TERMKEY_SYM_KPPERIOD:
      return '.';
    case TERMKEY_SYM_KPEQUALS:
      return '=';
    default:
      return 0;
  }
}

uint16_t FunctionKeyCode(int number) {
  if (number >= 1 && number <= 10) return static_cast<uint16_t>(key::F1 + number - 1);
  if (number == 11) return 0x85;
  if (number == 12) return 0x86;
  return 0;
}

}  // namespace

InputEvent CharacterKey(char32_t ch, bool shift, bool ctrl, bool alt) {
  InputEvent e = InputEvent::Key(0, shift, ctrl, alt);
  e.Unicode = ch;
  if (alt) {
    if (IsAsciiLetter(ch)) {
      e.Code = key::Alt(static_cast<char>(ch));
      e.Shift = shift || (ch >= 'A' && ch <= 'Z');
    } else {
      e.Code = AltNonLetter(ch);
    }
    return e;
  }
  if (ctrl && ch >= 0x20 && ch < 0x80) {
    // Ctrl with a letter or one of @ [ \ ] ^ _ is the control byte the key sends.
    if (IsAsciiLetter(ch) || (ch >= '@' && ch <= '_') || ch == ' ') {
      const char32_t control = ch == ' ' ? 0 : (ch & 0x1F);
      e.Code = static_cast<uint16_t>(control << 8);
      e.Unicode = control;
      return e;
    }
  }
  const int byte = UnicodeToCp437(ch);
  if (byte > 0) {
    e.Code = key::Char(static_cast<unsigned char>(byte));
  } else if (ch >= 0xA0 && ch < 0x110000 && !(ch >= 0xD800 && ch < 0xE000)) {
    e.Code = key::OtherChar;
  }
  return e;
}

InputDecoder::InputDecoder(bool utf8) {
  // No terminfo (an empty terminal name): its key tables differ from terminal to
  // terminal (xterm's kmous even breaks SGR mouse reports), while libtermkey's own CSI
  // and SS3 decoding knows every common form with its modifiers.
  tk_ = termkey_new_abstract("", (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW) |
                                     TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_NOTERMIOS);
  if (!tk_) throw std::bad_alloc();
  termkey_set_canonflags(tk_, termkey_get_canonflags(tk_) | TERMKEY_CANON_DELBS);
  termkey_set_buffer_size(tk_, BufferSize);
  const bool remote = std::getenv("SSH_CONNECTION") || std::getenv("SSH_TTY");
  termkey_set_waittime(tk_, remote ? RemoteEscapeWaitMs : LocalEscapeWaitMs);
}

int InputDecoder::EscapeWaitMs() const {
  return termkey_get_waittime(tk_);
}

InputDecoder::~InputDecoder() {
  termkey_destroy(tk_);
}

void InputDecoder::Push(const char* bytes, size_t length) {
  size_t taken = 0;
  if (overflow_.empty()) taken = termkey_push_bytes(tk_, bytes, length);
  if (taken == static_cast<size_t>(-1)) taken = 0;
  overflow_.insert(overflow_.end(), bytes + taken, bytes + length);
  pushedSinceWipe_ += length;
}

void InputDecoder::WipeDecoded() {
  if (pushedSinceWipe_ == 0) return;
  const size_t size = termkey_get_buffer_size(tk_);
  if (termkey_get_buffer_remaining(tk_) != size) return;  // undecoded bytes are still there
  // With nothing left in it, libtermkey's buffer takes new bytes from its start: that many
  // NULs in one push cover every byte it held, and are decoded and dropped at once.
  static const char zeros[BufferSize] = {};
  const size_t n = std::min({pushedSinceWipe_, size, sizeof zeros});
  termkey_push_bytes(tk_, zeros, n);
  TermKeyKey k;
  while (termkey_getkey_force(tk_, &k) == TERMKEY_RES_KEY) {
  }
  explicit_bzero(&k, sizeof k);
  pushedSinceWipe_ = 0;
}

InputDecoder::Result InputDecoder::Next(InputEvent& event) {
  return Take(false, event);
}
InputDecoder::Result InputDecoder::Force(InputEvent& event) {
  return Take(true, event);
}

void InputDecoder::Discard() {
  std::fill(overflow_.begin(), overflow_.end(), '\0');
  overflow_.clear();
  TermKeyKey k;
  while (termkey_getkey_force(tk_, &k) == TERMKEY_RES_KEY) {
  }
  linuxFunctionKey_ = false;
  WipeDecoded();
}

InputDecoder::Result InputDecoder::Take(bool force, InputEvent& event) {
  for (;;) {
    while (!overflow_.empty() && termkey_get_buffer_remaining(tk_) > 0) {
      char chunk[256];
      const size_t n =
          std::min({overflow_.size(), sizeof chunk, termkey_get_buffer_remaining(tk_)});
      std::copy_n(overflow_.begin(), n, chunk);
      size_t taken = termkey_push_bytes(tk_, chunk, n);
      explicit_bzero(chunk, n);
      if (taken == static_cast<size_t>(-1)) taken = 0;
      // Keys may be a pass phrase for a child: the deque's freed blocks keep no copy.
      std::fill_n(overflow_.begin(), taken, '\0');
      overflow_.erase(overflow_.begin(), overflow_.begin() + static_cast<long>(taken));
      if (taken == 0) break;
    }
    // libtermkey 0.22 reports some malformed sequences (ESC [ ? NUL P) as a key without
    // filling it in: a type outside the enumeration marks that, read as a plain int.
    TermKeyKey k;
    std::memset(&k, 0x5A, sizeof k);
    const TermKeyResult r = force ? termkey_getkey_force(tk_, &k) : termkey_getkey(tk_, &k);
    if (r == TERMKEY_RES_AGAIN) return Result::NeedMore;
    if (r != TERMKEY_RES_KEY) {
      if (!overflow_.empty()) continue;
      WipeDecoded();
      return Result::Empty;
    }
    static_assert(sizeof(TermKeyType) == sizeof(int));
    int type;
    std::memcpy(&type, &k.type, sizeof type);
    if (type < TERMKEY_TYPE_UNKNOWN_CSI || type > TERMKEY_TYPE_OSC) continue;
    const bool shift = k.modifiers & TERMKEY_KEYMOD_SHIFT;
    const bool ctrl = k.modifiers & TERMKEY_KEYMOD_CTRL;
    const bool alt = k.modifiers & TERMKEY_KEYMOD_ALT;
    const bool linuxFunctionKey = linuxFunctionKey_;
    linuxFunctionKey_ = false;
    switch (k.type) {
      case TERMKEY_TYPE_UNICODE: {
        const char32_t ch = static_cast<char32_t>(k.code.codepoint);
        if (linuxFunctionKey && ch >= 'A' && ch <= 'E' && !k.modifiers) {
          event = InputEvent::Key(static_cast<uint16_t>(key::F1 + (ch - 'A')));
        } else {
          event = CharacterKey(ch, shift, ctrl, alt);
        }
        return Result::Event;
      }
      case TERMKEY_TYPE_KEYSYM: {
        uint16_t code = 0;
        char32_t typed = 0;
        switch (k.code.sym) {
          case TERMKEY_SYM_BACKSPACE:
          case TERMKEY_SYM_DEL:
            code = key::Backspace;
            typed = 0x7F;
            break;
          case TERMKEY_SYM_TAB:
            code = shift ? 0x0F : key::Tab;
            typed = shift ? 0 : 9;
            break;
          case TERMKEY_SYM_ENTER:
            code = key::Enter;
            typed = 13;
            break;
          case TERMKEY_SYM_ESCAPE:
            code = key::Esc;
            typed = 27;
            break;
          case TERMKEY_SYM_SPACE:
            code = key::Char(' ');
            typed = ' ';
            break;
          case TERMKEY_SYM_KPENTER:
            code = key::Enter;
            typed = 13;
            break;
          default:
            if (const char32_t ch = KeypadCharacter(k.code.sym)) {
              event = CharacterKey(ch, shift, ctrl, alt);
              return Result::Event;
            }
            code = ScanCodeOf(k.code.sym);
            break;
        }
        if (code == 0) continue;
        event = InputEvent::Key(code, shift, ctrl, alt);
        event.Unicode = typed;
        return Result::Event;
      }
      case TERMKEY_TYPE_FUNCTION: {
        const uint16_t code = FunctionKeyCode(k.code.number);
        if (code == 0) continue;
        event = InputEvent::Key(code, shift, ctrl, alt);
        return Result::Event;
      }
      case TERMKEY_TYPE_MOUSE: {
        TermKeyMouseEvent what;
        int button = 0, line = 0, col = 0;
        if (termkey_interpret_mouse(tk_, &k, &what, &button, &line, &col) != TERMKEY_RES_KEY)
          continue;
        // libtermkey counts left, middle, right; the system left, right, middle.
        static constexpr int Button[] = {0, 1, 3, 2};
        if (button < 0 || button > 3) continue;  // the wheel
        InputEvent::Type type;
        if (what == TERMKEY_MOUSE_PRESS) {
          type = InputEvent::Type::MousePress;
        } else if (what == TERMKEY_MOUSE_DRAG) {
          type = InputEvent::Type::MouseDrag;
        } else if (what == TERMKEY_MOUSE_RELEASE) {
          type = InputEvent::Type::MouseRelease;
        } else {
          continue;
        }
        event =
            InputEvent::Mouse(type, Button[button], std::max(col - 1, 0), std::max(line - 1, 0));
        event.Shift = shift;
        event.Ctrl = ctrl;
        event.Alt = alt;
        return Result::Event;
      }
      case TERMKEY_TYPE_MODEREPORT: {
        // The terminal's answer to the question about left and right margins (DECRQM
        // for DECLRMM): set or reset means it has them; 0 (unknown) or permanently reset
        // means it has not.
        int initial = 0, mode = 0, value = 0;
        if (termkey_interpret_modereport(tk_, &k, &initial, &mode, &value) == TERMKEY_RES_KEY &&
            initial == '?' && mode == 69)
          margins_ = value >= 1 && value <= 3;
        continue;
      }
      case TERMKEY_TYPE_UNKNOWN_CSI: {
        long args[16];
        size_t nargs = 16;
        unsigned long cmd = 0;
        if (termkey_interpret_csi(tk_, &k, args, &nargs, &cmd) == TERMKEY_RES_KEY && cmd == '[')
          linuxFunctionKey_ = true;
        continue;
      }
      default:
        continue;
    }
  }
}

}  // namespace wx
