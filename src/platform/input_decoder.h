// Terminal input bytes to the system's input events, on libtermkey. It is fed bytes
// (from stdin, or from a test) and hands out events; no I/O of its own.
//
// Keys follow the PC convention: a character c gives c * 256 in code page 437 (a
// character without a code page 437 form gives 0 and keeps its Unicode), Enter 0x0D00,
// Esc 0x1B00, Backspace 0x0800, Ctrl-letters 0x0100-0x1A00, extended keys and
// Alt+letters their PC scan codes; the modifiers that came with a key are set. Mouse
// reports (SGR 1006) become press, drag and release events on 0-based cells.
//
// A lone Esc byte may be the start of a sequence: Next() says NeedMore, and the caller
// waits EscapeWaitMs() for more bytes before calling Force(). That wait is libtermkey's
// wait time, set as short as terminals allow: xterm, tmux and the Linux console write a
// key's whole sequence at once, so its bytes arrive together on a local terminal; over
// ssh (SSH_CONNECTION or SSH_TTY set) a sequence may be split by the network, and the
// wait is longer.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/input_event.h"

struct TermKey;

namespace wx {

class InputDecoder {
 public:
  enum class Result { Event, NeedMore, Empty };
  static constexpr int LocalEscapeWaitMs = 5;
  static constexpr int RemoteEscapeWaitMs = 25;
  static constexpr size_t BufferSize = 4096;  // libtermkey's buffer

  // utf8 off: the terminal sends the bytes of another character set, taken one by one
  // (right for latin-1, whose bytes are their own code points).
  explicit InputDecoder(bool utf8 = true);
  ~InputDecoder();
  InputDecoder(const InputDecoder&) = delete;
  InputDecoder& operator=(const InputDecoder&) = delete;

  void Push(const char* bytes, size_t length);
  // The next event from the bytes pushed so far. Byte sequences the system has no use
  // for (unknown escape sequences, the mouse wheel) are skipped.
  Result Next(InputEvent& event);
  // Decodes what is left without waiting for more: a pending Esc becomes the Esc key.
  Result Force(InputEvent& event);
  // Drops every undecoded byte.
  void Discard();
  int EscapeWaitMs() const;
  // The question the terminal answers with whether it has left and right margins
  // (DECRQM for DECLRMM), and the answer once it came: nullopt before.
  static constexpr const char* MarginsQuery = "\x1b[?69$p";
  std::optional<bool> Margins() const { return margins_; }

 private:
  Result Take(bool force, InputEvent& event);
  // Overwrites what libtermkey has decoded: typed keys (a pass phrase for a child among
  // them) do not stay in its buffer once they are events.
  void WipeDecoded();

  TermKey* tk_;
  std::deque<char> overflow_;        // bytes libtermkey had no room for yet
  bool linuxFunctionKey_ = false;  // the Linux console's F1-F5 are ESC [ [ A-E
  std::optional<bool> margins_;      // the terminal's answer about left and right margins
  size_t pushedSinceWipe_ = 0;       // bytes given to libtermkey since WipeDecoded
};

// The event for one decoded Unicode character typed with the given modifiers.
InputEvent CharacterKey(char32_t ch, bool shift, bool ctrl, bool alt);

}  // namespace wx
