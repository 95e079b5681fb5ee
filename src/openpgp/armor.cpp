/*
 * Turns bytes into radix-64 text and back, and wraps a key file in its armor lines with a CRC-24
 * at the end. Two tables computed at compile time carry the work: one steps the CRC a byte at a
 * time, the other maps a character to its value or to a negative mark. ArmorKeyFile streams the
 * source in pieces, feeding the raw bytes of each to the CRC before writing them encoded, so the
 * checksum covers the data and not its text. Decoding neither reads nor checks a checksum line;
 * the caller has to separate that from the data first.
 */
#include "openpgp/armor.h"

#include <array>
#include <cerrno>

#include "openpgp/byte_file.h"
#include "support/run_time_error.h"

namespace wx {

namespace {

constexpr uint32_t Crc24Generator = 0x864CFB;

// Entry i is the remainder of i times x^24; built from entry i for entries 2i and 2i + 1.
constexpr std::array<uint32_t, 256> MakeCrc24Table() {
  std::array<uint32_t, 256> table{};
  table[1] = Crc24Generator;
  // Doubling i shifts its remainder left by one bit; a bit shifted out of the 24 is reduced by the
  // generator. Entry 2i + 1 differs from entry 2i by one more generator. From entry 1, 0x864CFB,
  // the shift gives 0x0C99F6 with the top bit lost, so entry 2 is 0x8AD50D and entry 3 is
  // 0x0C99F6.
  for (int i = 1; i < 128; ++i) {
    uint32_t t = (table[i] << 1) & 0xFFFFFF;
    if (table[i] & 0x800000) {
      table[2 * i] = t ^ Crc24Generator;
      table[2 * i + 1] = t;
    } else {
      table[2 * i] = t;
      table[2 * i + 1] = t ^ Crc24Generator;
    }
  }
  return table;
}

constexpr std::array<uint32_t, 256> Crc24Table = MakeCrc24Table();

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A multiple of 3, so a full line encodes to 64 characters without padding.
constexpr size_t BytesPerLine = 48;

// A character's value in the alphabet, or one of the marks below.
constexpr int8_t Radix64Invalid = -1;
constexpr int8_t Radix64Blank = -2;  // CR, LF, blank, tab: skipped
constexpr int8_t Radix64Pad = -3;    // "="

// The marks must stay negative: DecodeRadix64 tells them from the values 0 to 63 by the sign.
constexpr std::array<int8_t, 256> MakeRadix64Values() {
  std::array<int8_t, 256> values{};
  values.fill(Radix64Invalid);
  for (int i = 0; i < 64; ++i) values[static_cast<uint8_t>(Alphabet[i])] = static_cast<int8_t>(i);
  for (char c : {'\r', '\n', ' ', '\t'}) values[static_cast<uint8_t>(c)] = Radix64Blank;
  values['='] = Radix64Pad;
  return values;
}

constexpr std::array<int8_t, 256> Radix64Values = MakeRadix64Values();

}  // namespace

uint32_t UpdateCrc24(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i)
    crc = ((crc << 8) ^ Crc24Table[((crc >> 16) ^ data[i]) & 0xFF]) & 0xFFFFFF;
  return crc;
}

void AppendRadix64(std::string& out, const uint8_t* data, size_t length) {
  size_t at = out.size();
  // Rounds up to whole groups of four: 4 bytes take 8 characters.
  out.resize(at + (length + 2) / 3 * 4);
  char* p = out.data() + at;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    p[0] = Alphabet[group >> 18];
    p[1] = Alphabet[(group >> 12) & 63];
    p[2] = Alphabet[(group >> 6) & 63];
    p[3] = Alphabet[group & 63];
    p += 4;
  }
  // The missing low bytes count as zero bits: the single byte 0x41 becomes "QQ==".
  if (size_t rest = length - i; rest > 0) {
    uint32_t group = uint32_t{data[i]} << 16;
    if (rest == 2) group |= uint32_t{data[i + 1]} << 8;
    p[0] = Alphabet[group >> 18];
    p[1] = Alphabet[(group >> 12) & 63];
    p[2] = rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
    p[3] = '=';
  }
}

std::string Radix64(const uint8_t* data, size_t length) {
  std::string out;
  AppendRadix64(out, data, length);
  return out;
}

std::optional<std::string> DecodeRadix64(std::string_view text) {
  // Room for the most the text can give, since both paths below write through p unchecked; the
  // excess is cut off at the end.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  char* p = out.data();
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  uint32_t acc = 0;
  int bits = 0;
  size_t i = 0;
  while (i < n) {
    // Four characters of the alphabet in a row, on a byte boundary: three bytes at once.
    if (bits == 0 && i + 4 <= n) {
      int8_t a = Radix64Values[in[i]], b = Radix64Values[in[i + 1]];
      int8_t c = Radix64Values[in[i + 2]], d = Radix64Values[in[i + 3]];
      // A negative mark among the four makes the OR negative, leaving them to the slower path one
      // by one.
      if ((a | b | c | d) >= 0) {
        uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        p[0] = static_cast<char>(group >> 16);
        p[1] = static_cast<char>(group >> 8);
        p[2] = static_cast<char>(group);
        p += 3;
        i += 4;
        continue;
      }
    }
    int8_t v = Radix64Values[in[i++]];
    if (v == Radix64Blank) continue;
    if (v == Radix64Pad) {
      // Padding: nothing but more of it and blanks may follow.
      for (; i < n; ++i) {
        int8_t w = Radix64Values[in[i]];
        if (w != Radix64Blank && w != Radix64Pad) return std::nullopt;
      }
      break;
    }
    if (v < 0) return std::nullopt;
    // Old bits may run off the top of acc; the low ones not yet written, counted by bits, are what
    // matters. In "QQ==" the second Q makes 12 bits: 0x41 is written and 4 bits are left over.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *p++ = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::string ArmorChecksum(uint32_t crc) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
                            static_cast<uint8_t>(crc)};
  return '=' + Radix64(bytes, 3);
}

void ArmorKeyFile(const std::string& source, const std::string& target, mode_t mode,
                  std::string_view pgpVersion) {
  ByteReader in;
  // Opened before the target is created, so a source that cannot be opened does not cost an
  // existing target.
  if (!in.Open(source)) RaiseFileError(in.OpenError(), "Opening " + source);
  ByteWriter out;
  out.Create(target, mode);
  out.Write("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: ");
  out.Write(pgpVersion.data(), pgpVersion.size());
  out.Write("\r\n\r\n");
  uint32_t crc = Crc24Init;
  uint8_t line[BytesPerLine];
  while (size_t n = in.ReadSome(line, BytesPerLine)) {
    crc = UpdateCrc24(crc, line, n);
    out.Write(Radix64(line, n) + "\r\n");
  }
  // For an empty source the CRC is still Crc24Init, and the checksum line reads "=twTO".
  out.Write(ArmorChecksum(crc) + "\r\n-----END PGP PUBLIC KEY BLOCK-----\r\n");
  out.Close();
}

}  // namespace wx
