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

constexpr size_t BytesPerLine = 48;

}  // namespace

uint32_t UpdateCrc24(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i)
    crc = ((crc << 8) ^ Crc24Table[((crc >> 16) ^ data[i]) & 0xFF]) & 0xFFFFFF;
  return crc;
}

std::string Radix64(const uint8_t* data, size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += Alphabet[group >> 18];
    out += Alphabet[(group >> 12) & 63];
    out += Alphabet[(group >> 6) & 63];
    out += Alphabet[group & 63];
  }
  if (size_t rest = length - i; rest > 0) {
    uint32_t group = uint32_t{data[i]} << 16;
    if (rest == 2) group |= uint32_t{data[i + 1]} << 8;
    out += Alphabet[group >> 18];
    out += Alphabet[(group >> 12) & 63];
    out += rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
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
  out.Write(ArmorChecksum(crc) + "\r\n-----END PGP PUBLIC KEY BLOCK-----\r\n");
  out.Close();
}

}  // namespace wx
