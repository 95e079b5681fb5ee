/*
 * Feeds byte strings, as a terminal would send them, to an InputDecoder and checks the key and
 * mouse events that come out. Push adds bytes, Next takes out one event or says that it has
 * nothing or needs more, and Force settles a held beginning as if no more bytes were coming.
 * DecodeAll runs that cycle until no event is left, and the two case tables and most single tests
 * go through it. The tests about split input call Push, Next and Force themselves, because there
 * the moment at which bytes arrive matters.
 */
#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace wx {
namespace {

// Everything the bytes decode to, as if the escape wait ran out at the end.
std::vector<InputEvent> DecodeAll(InputDecoder& decoder, const std::string& bytes) {
  // The length goes along with the pointer, so a NUL byte inside the string reaches the decoder
  // too.
  decoder.Push(bytes.data(), bytes.size());
  std::vector<InputEvent> events;
  InputEvent e;
  for (;;) {
    InputDecoder::Result r = decoder.Next(e);
    // A trailing Esc could still begin a sequence, so Next holds it back. Without Force the
    // "EscAlone" case would give no event at all.
    if (r == InputDecoder::Result::NeedMore) r = decoder.Force(e);
    // A Force that yields no event also ends the loop, so an unfinished tail cannot keep it
    // spinning.
    if (r != InputDecoder::Result::Event) break;
    events.push_back(e);
  }
  return events;
}

// A fresh decoder for each call, so no bytes or state carry over from other input.
std::vector<InputEvent> DecodeAll(const std::string& bytes) {
  InputDecoder decoder;
  return DecodeAll(decoder, bytes);
}

// One row of the key table. The modifiers default to false and are given in the order shift, ctrl,
// alt, so a row names them only as far as the last one it needs.
struct KeyCase {
  const char* name;
  std::string bytes;
  uint16_t code;
  bool shift = false, ctrl = false, alt = false;
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of a
// dump of the object's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, DecodesToOneKey) {
  const KeyCase& c = GetParam();
  const auto events = DecodeAll(c.bytes);
  // Stops here on any other count, since events[0] is read next.
  ASSERT_EQ(events.size(), 1u);
  const InputEvent& e = events[0];
  EXPECT_EQ(e.Kind, InputEvent::Type::Key);
  EXPECT_EQ(e.Code, c.code) << std::hex << e.Code;
  EXPECT_EQ(e.Shift, c.shift);
  EXPECT_EQ(e.Ctrl, c.ctrl);
  EXPECT_EQ(e.Alt, c.alt);
}

// Codes come in two forms. A character has its code page 437 byte in the high byte: "\xc3\xa4" is
// U+00E4, byte 0x84, so 0x8400. Function keys and Alt combinations have a scan code in the low
// byte, as 0x3B for F1. In a modified sequence the second parameter is one more than the sum of
// shift 1, alt 2 and ctrl 4, so 5 is ctrl. Literals such as "\x1b" "a" are split because a hex
// escape would take the following letter or digit as part of its number.
const KeyCase Keys[] = {
    // Cursor keys in normal (CSI) and application (SS3) mode.
    {"UpCsi", "\x1b[A", key::Up},
    {"DownCsi", "\x1b[B", key::Down},
    {"RightCsi", "\x1b[C", key::Right},
    {"LeftCsi", "\x1b[D", key::Left},
    {"UpSs3", "\x1bOA", key::Up},
    {"DownSs3", "\x1bOB", key::Down},
    {"RightSs3", "\x1bOC", key::Right},
    {"LeftSs3", "\x1bOD", key::Left},
    // Home and End as xterm, tmux/screen/Linux console and rxvt send them.
    {"HomeCsiH", "\x1b[H", key::Home},
    {"EndCsiF", "\x1b[F", key::End},
    {"HomeSs3", "\x1bOH", key::Home},
    {"EndSs3", "\x1bOF", key::End},
    {"HomeTilde1", "\x1b[1~", key::Home},
    {"EndTilde4", "\x1b[4~", key::End},
    {"HomeTilde7", "\x1b[7~", key::Home},
    {"EndTilde8", "\x1b[8~", key::End},
    {"Ins", "\x1b[2~", key::Ins},
    {"Del", "\x1b[3~", key::Del},
    {"PgUp", "\x1b[5~", key::PgUp},
    {"PgDn", "\x1b[6~", key::PgDn},
    // Function keys: xterm's SS3 and CSI forms, rxvt's and the Linux console's.
    {"F1Ss3", "\x1bOP", 0x3B},
    {"F2Ss3", "\x1bOQ", 0x3C},
    {"F3Ss3", "\x1bOR", 0x3D},
    {"F4Ss3", "\x1bOS", 0x3E},
    {"F1Tilde", "\x1b[11~", 0x3B},
    {"F4Tilde", "\x1b[14~", 0x3E},
    {"F5", "\x1b[15~", 0x3F},
    {"F6", "\x1b[17~", 0x40},
    {"F7", "\x1b[18~", 0x41},
    {"F8", "\x1b[19~", 0x42},
    {"F9", "\x1b[20~", 0x43},
    {"F10", "\x1b[21~", 0x44},
    {"F1LinuxConsole", "\x1b[[A", 0x3B},
    {"F5LinuxConsole", "\x1b[[E", 0x3F},
    {"ShiftF5", "\x1b[15;2~", 0x3F, true},
    // Modified cursor keys keep their scan code; the modifier comes with them.
    {"ShiftUp", "\x1b[1;2A", key::Up, true},
    {"CtrlUp", "\x1b[1;5A", key::Up, false, true},
    {"CtrlDown", "\x1b[1;5B", key::Down, false, true},
    {"AltLeft", "\x1b[1;3D", key::Left, false, false, true},
    {"ShiftHome", "\x1b[1;2H", key::Home, true},
    {"CtrlDel", "\x1b[3;5~", key::Del, false, true},
    // Alt+letter is the letter's scan code, on every keyboard row.
    {"AltQ", "\x1bq", 0x10, false, false, true},
    {"AltP", "\x1bp", 0x19, false, false, true},
    {"AltA",
     "\x1b"
     "a",
     0x1E, false, false, true},
    {"AltK", "\x1bk", 0x25, false, false, true},
    {"AltZ", "\x1bz", 0x2C, false, false, true},
    {"AltM", "\x1bm", 0x32, false, false, true},
    {"AltShiftA",
     "\x1b"
     "A",
     0x1E, true, false, true},
    {"Alt1",
     "\x1b"
     "1",
     0x78, false, false, true},
    {"Alt0",
     "\x1b"
     "0",
     0x81, false, false, true},
    // Control characters: raw mode lets Ctrl-C, Ctrl-S and Ctrl-Z through as keys.
    {"CtrlA", "\x01", 0x0100, false, true},
    {"CtrlC", "\x03", 0x0300, false, true},
    {"CtrlS", "\x13", 0x1300, false, true},
    {"CtrlZ", "\x1a", 0x1A00, false, true},
    {"CtrlBackslash", "\x1c", 0x1C00, false, true},
    {"BackspaceDel", "\x7f", key::Backspace},
    {"BackspaceCtrlH", "\x08", key::Backspace, false, true},
    {"Tab", "\t", key::Tab},
    {"ShiftTab", "\x1b[Z", 0x0F, true},
    {"Enter", "\r", key::Enter},
    {"KeypadEnter", "\x1bOM", key::Enter},
    {"KeypadDigit", "\x1bOq", 0x3100},
    {"KeypadPlus", "\x1bOk", 0x2B00},
    {"EscAlone", "\x1b", key::Esc},
    {"AltEsc", "\x1b\x1b", key::Esc, false, false, true},
    // Characters in code page 437.
    {"LowerT", "t", 0x7400},
    {"UpperT", "T", 0x5400},
    {"Space", " ", 0x2000},
    {"Digit", "7", 0x3700},
    {"UmlautA", "\xc3\xa4", 0x8400},
    {"SharpS", "\xc3\x9f", 0xE100},
    {"BoxCorner", "\xe2\x95\x94", 0xC900},
    {"Pound", "\xc2\xa3", 0x9C00},
    {"EuroHasNoCp437Form", "\xe2\x82\xac", key::OtherChar},
    {"CyrillicHasNoCp437Form", "\xd0\x96", key::OtherChar},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Decoder, KeyTable, testing::ValuesIn(Keys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, CharactersKeepTheirUnicode) {
  const auto events = DecodeAll("a\xc3\xa4\xe2\x82\xac");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].Unicode, U'a');
  EXPECT_EQ(events[1].Unicode, U'\u00E4');
  // The code is the same for every character without a code page 437 form; only Unicode still
  // tells which one was typed.
  EXPECT_EQ(events[2].Code, key::OtherChar);
  EXPECT_EQ(events[2].Unicode, U'\u20AC');
}

TEST(Decoder, KeysInOneReadComeOutInOrder) {
  const auto events = DecodeAll("ab\x1b[A\r\x1bOP\x1b");
  std::vector<uint16_t> codes;
  for (const auto& e : events) codes.push_back(e.Code);
  // The extra parentheses keep the macro from taking the commas in the braces as argument
  // separators.
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x6100, 0x6200, key::Up, key::Enter, key::F1, key::Esc}));
}

TEST(Decoder, LoneEscWaitsForTheRestOfASequence) {
  InputDecoder decoder;
  InputEvent e;
  decoder.Push("\x1b", 1);
  // NeedMore must leave the Esc in the decoder, because the bytes pushed next complete it.
  EXPECT_EQ(decoder.Next(e), InputDecoder::Result::NeedMore);
  // The rest of the sequence arrives within the wait: one key, not Esc and '['.
  decoder.Push("[B", 2);
  ASSERT_EQ(decoder.Next(e), InputDecoder::Result::Event);
  EXPECT_EQ(e.Code, key::Down);
  EXPECT_EQ(decoder.Next(e), InputDecoder::Result::Empty);
  // Nothing more comes: the wait runs out and the Esc is a key of its own.
  decoder.Push("\x1b", 1);
  EXPECT_EQ(decoder.Next(e), InputDecoder::Result::NeedMore);
  ASSERT_EQ(decoder.Force(e), InputDecoder::Result::Event);
  EXPECT_EQ(e.Code, key::Esc);
  // Alt belongs to an Esc that follows another one, as in the "AltEsc" case.
  EXPECT_FALSE(e.Alt);
}

// The cut falls inside the parameters, so the decoder has to keep the 4 bytes and join them with
// "2A" to get the shift modifier.
TEST(Decoder, SequenceSplitAcrossReads) {
  InputDecoder decoder;
  InputEvent e;
  decoder.Push("\x1b[1;", 4);
  EXPECT_EQ(decoder.Next(e), InputDecoder::Result::NeedMore);
  decoder.Push("2A", 2);
  ASSERT_EQ(decoder.Next(e), InputDecoder::Result::Event);
  EXPECT_EQ(e.Code, key::Up);
  EXPECT_TRUE(e.Shift);
}

struct MouseCase {
  const char* name;
  std::string bytes;
  InputEvent::Type type;
  // Buttons count 1 left, 2 right, 3 middle; col and row count from 0.
  int button, col, row;
};

void PrintTo(const MouseCase& c, std::ostream* os) {
  *os << c.name;
}

class MouseTable : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseTable, DecodesToOneMouseEvent) {
  const MouseCase& c = GetParam();
  const auto events = DecodeAll(c.bytes);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Kind, c.type);
  EXPECT_EQ(events[0].Button, c.button);
  EXPECT_EQ(events[0].Col, c.col);
  EXPECT_EQ(events[0].Row, c.row);
}

// The terminal numbers buttons 0 left, 1 middle, 2 right, adds 32 for a drag and counts cells from
// 1. So "<34;3;4M" is 32 + 2, a drag with the right button, at column 2 and row 3. A final "m" is
// a release. "FarCell" has a column that would not fit in one byte.
const MouseCase Mouse[] = {
    {"LeftPress", "\x1b[<0;10;5M", InputEvent::Type::MousePress, 1, 9, 4},
    {"LeftDrag", "\x1b[<32;12;6M", InputEvent::Type::MouseDrag, 1, 11, 5},
    {"LeftRelease", "\x1b[<0;14;7m", InputEvent::Type::MouseRelease, 1, 13, 6},
    {"RightPress", "\x1b[<2;1;1M", InputEvent::Type::MousePress, 2, 0, 0},
    {"RightRelease", "\x1b[<2;80;25m", InputEvent::Type::MouseRelease, 2, 79, 24},
    {"MiddlePress", "\x1b[<1;40;12M", InputEvent::Type::MousePress, 3, 39, 11},
    {"RightDrag", "\x1b[<34;3;4M", InputEvent::Type::MouseDrag, 2, 2, 3},
    {"FarCell", "\x1b[<0;300;100M", InputEvent::Type::MousePress, 1, 299, 99},
};

INSTANTIATE_TEST_SUITE_P(Decoder, MouseTable, testing::ValuesIn(Mouse),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, WheelAndUnknownSequencesAreSkipped) {
  // Wheel up, a device attributes answer, an unknown key, then a key.
  const auto events = DecodeAll("\x1b[<64;3;3M\x1b[?1;2c\x1b[99~x");
  // DecodeAll stops at the first result that is no event, so the x arrives only if the decoder
  // goes on past what it skips.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Code, 0x7800);
}

// The terminal's answer about left and right margins is taken, not handed out as a key.
TEST(Decoder, TheMarginsAnswerIsKeptAndNoKey) {
  const struct {
    const char* answer;
    std::optional<bool> margins;
  } cases[] = {
      {"\x1b[?69;2$y", true},   // xterm: reset, and there to be set
      {"\x1b[?69;1$y", true},   // set
      {"\x1b[?69;0$y", false},  // not known
      {"\x1b[?69;4$y", false},  // permanently reset
      {"\x1b[?1049;2$y", std::nullopt},  // another mode
  };
  for (const auto& c : cases) {
    // A new decoder each time, so that the last case cannot see an answer from an earlier one.
    InputDecoder decoder;
    EXPECT_EQ(decoder.Margins(), std::nullopt);
    // The x after the answer shows that exactly the answer's bytes were taken.
    const auto events = DecodeAll(decoder, std::string(c.answer) + "x");
    ASSERT_EQ(events.size(), 1u) << c.answer;
    EXPECT_EQ(events[0].Code, 0x7800) << c.answer;
    EXPECT_EQ(decoder.Margins(), c.margins) << c.answer;
  }
}

// Whole keys and a begun sequence are both dropped. Had the "\x1b[" stayed, the z would be read as
// its end and not as a key.
TEST(Decoder, DiscardDropsUndecodedBytes) {
  InputDecoder decoder;
  InputEvent e;
  decoder.Push("abc\x1b[", 5);
  decoder.Discard();
  EXPECT_EQ(decoder.Next(e), InputDecoder::Result::Empty);
  const auto events = DecodeAll(decoder, "z");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Code, 0x7A00);
}

TEST(Decoder, ByteSoupNeverBreaksIt) {
  // Line noise, half sequences and invalid UTF-8: every event stays in range, and the
  // decoder still reads a key cleanly afterwards.
  std::mt19937 rng(2024);
  // Sequence beginnings, parameters and final letters, a number far beyond any screen, and UTF-8
  // that is cut short or invalid.
  const std::string pieces[] = {"\x1b", "[",    "<",        "O",    ";",    "M",        "m",
                                "~",    "1",    "99999999", "\xc3", "\xff", "\xe2\x82", "A",
                                "\x00", "\x7f", "[",        "?",    "P"};
  // One decoder for all rounds, so whatever a round leaves behind meets the next one's noise.
  InputDecoder decoder;
  for (int round = 0; round < 200; ++round) {
    std::string noise;
    for (int i = 0; i < 50; ++i) noise += pieces[rng() % std::size(pieces)];
    for (const InputEvent& e : DecodeAll(decoder, noise)) {
      // Cells are counted from 0 here but from 1 in the report, so a reported 0 must not come out
      // as -1.
      EXPECT_GE(e.Col, 0);
      EXPECT_GE(e.Row, 0);
      EXPECT_LE(e.Button, 3);
    }
  }
  // libtermkey leaves this one's key unfilled.
  EXPECT_TRUE(DecodeAll(decoder, std::string("\x1b[?\0P", 5)).empty());
  // Ends whatever the noise left half read; the events themselves do not matter. An Esc still held
  // would turn the k below into Alt+K, code 0x25.
  DecodeAll(decoder, "\x1b\x1b\x1b");
  const auto events = DecodeAll(decoder, "k");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Code, 0x6B00);
}

// All 10003 bytes go in with a single Push. The cursor key at the end shows that the tail arrived
// whole and in order.
TEST(Decoder, LongPasteIsNotCut) {
  std::string text(10000, 'x');
  text += "\x1b[A";
  const auto events = DecodeAll(text);
  ASSERT_EQ(events.size(), 10001u);
  EXPECT_EQ(events.back().Code, key::Up);
}

}  // namespace
}  // namespace wx
