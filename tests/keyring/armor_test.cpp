/*
 * Checks the armor code's radix-64 encoding, CRC-24 checksum, file layout and decoding in three
 * ways: against fixed expected strings, against slow but simple reimplementations kept here, and
 * against gpg1. The layout tests write a binary key to a scratch directory, armor it into a second
 * file and take the result apart line by line. The tests that run gpg1 need that tool and go both
 * ways: gpg1 reads the armor made here, and the decoder here reads gpg1's.
 */
#include "openpgp/armor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "packet_fixtures.h"
#include "support/run_time_error.h"

namespace wx {
namespace {

using namespace fixtures;

std::string R64(const std::string& s) {
  return Radix64(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(Radix64, Rfc4648Vectors) {
  EXPECT_EQ(R64(""), "");
  EXPECT_EQ(R64("f"), "Zg==");
  EXPECT_EQ(R64("fo"), "Zm8=");
  EXPECT_EQ(R64("foo"), "Zm9v");
  EXPECT_EQ(R64("foob"), "Zm9vYg==");
  EXPECT_EQ(R64("fooba"), "Zm9vYmE=");
  EXPECT_EQ(R64("foobar"), "Zm9vYmFy");
  // The explicit length of 8 keeps the zero bytes, which would otherwise end the string. FF FF FF
  // gives "////" and 00 00 00 gives "AAAA"; FB EF splits into 62, 62 and 60, which are "++8" plus
  // one pad.
  EXPECT_EQ(R64(Bytes("\xFF\xFF\xFF\x00\x00\x00\xFB\xEF", 8)), "////AAAA++8=");
}

// The bit-at-a-time CRC-24 of RFC 4880, to check the table against.
uint32_t BitwiseCrc24(const Bytes& data) {
  uint32_t crc = 0xB704CE;
  for (unsigned char c : data) {
    // The byte enters at the top of the 24-bit register, so its highest bit is the first to be
    // shifted out.
    crc ^= uint32_t{c} << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      // The polynomial has bit 24 set itself, so the XOR also clears the bit just shifted out and
      // crc is back within 24 bits.
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

TEST(Crc24, TableAgreesWithTheBitwiseForm) {
  for (size_t n : {0, 1, 2, 3, 100, 4099}) {
    Bytes data = RandomBytes(n);
    EXPECT_EQ(UpdateCrc24(Crc24Init, reinterpret_cast<const uint8_t*>(data.data()), n),
              BitwiseCrc24(data))
        << n;
  }
  // Every byte value through every table entry.
  Bytes all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(UpdateCrc24(Crc24Init, reinterpret_cast<const uint8_t*>(all.data()), all.size()),
            BitwiseCrc24(all));
  // The checksum line is '=' and the three CRC bytes in radix-64, high byte first: B7 04 CE splits
  // into 45, 48, 19, 14, which are t, w, T, O.
  EXPECT_EQ(ArmorChecksum(Crc24Init), "=twTO");
}

struct ArmorLines {
  std::vector<std::string> lines;
  bool allCrLf = true;
};

ArmorLines SplitCrLf(const Bytes& text) {
  ArmorLines out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    // Text after the last line feed still counts as a line, so a missing final line end does not
    // hide it.
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(pos, lf - pos);
    if (line.empty() || line.back() != '\r')
      out.allCrLf = false;
    else
      line.pop_back();
    out.lines.push_back(line);
    // Stepping past the line feed ends the loop when the text ends with one, so no empty extra
    // line is reported.
    pos = lf + 1;
  }
  return out;
}

// ArmorKeyFile works on paths, so the bytes go through two files in a scratch directory of their
// own.
Bytes Armored(const Bytes& binary, const std::string& version = "2.6.2") {
  TempDir dir;
  WriteFile(dir.File("key.pgp"), binary);
  ArmorKeyFile(dir.File("key.pgp"), dir.File("key.asc"), 0644, version);
  return ReadFile(dir.File("key.asc"));
}

TEST(ArmorKeyFile, LayoutOfTheBlock) {
  struct {
    size_t bytes;
    std::vector<size_t> dataLines;  // lengths of the radix-64 lines
    std::string lastEnd;            // how the last data line ends
  } cases[] = {
      {1, {4}, "=="},
      {2, {4}, "="},
      {3, {4}, ""},
      {47, {64}, "="},
      {48, {64}, ""},
      {49, {64, 4}, "=="},
      {50, {64, 4}, "="},
      {51, {64, 4}, ""},
      {96, {64, 64}, ""},
      {97, {64, 64, 4}, "=="},
      {5000, std::vector<size_t>(104, 64), ""},
  };
  // Index 10 is the 5000-byte row, so a row added above it must move this index too. The 8 bytes
  // left over make three groups of 4 characters, the last one with a single pad.
  cases[10].dataLines.push_back(12);  // 5000 = 104 * 48 + 8
  cases[10].lastEnd = "=";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    Bytes binary = RandomBytes(c.bytes);
    ArmorLines armor = SplitCrLf(Armored(binary));
    EXPECT_TRUE(armor.allCrLf);
    const auto& l = armor.lines;
    // Three header lines, the data, then the checksum and END lines. This must stop the test on
    // failure, because the indexing below relies on the count.
    ASSERT_EQ(l.size(), 3 + c.dataLines.size() + 2);
    EXPECT_EQ(l[0], "-----BEGIN PGP PUBLIC KEY BLOCK-----");
    EXPECT_EQ(l[1], "Version: 2.6.2");
    EXPECT_EQ(l[2], "");
    std::string data;
    for (size_t i = 0; i < c.dataLines.size(); ++i) {
      EXPECT_EQ(l[3 + i].size(), c.dataLines[i]) << "line " << i;
      data += l[3 + i];
    }
    EXPECT_EQ(data, R64(binary));
    const std::string& last = l[2 + c.dataLines.size()];
    // The count is needed beside the ending: an empty lastEnd matches any line, and "=" would also
    // match a line ending in "==".
    EXPECT_EQ(std::count(last.begin(), last.end(), '='), c.lastEnd.size()) << last;
    EXPECT_TRUE(last.ends_with(c.lastEnd)) << last;
    uint32_t crc = BitwiseCrc24(binary);
    EXPECT_EQ(l[l.size() - 2], ArmorChecksum(crc));
    EXPECT_EQ(l.back(), "-----END PGP PUBLIC KEY BLOCK-----");
  }
}

TEST(ArmorKeyFile, EmptyFileGivesTheInitialChecksum) {
  EXPECT_EQ(Armored(""),
            "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.2\r\n\r\n=twTO\r\n"
            "-----END PGP PUBLIC KEY BLOCK-----\r\n");
}

TEST(ArmorKeyFile, VersionLineCarriesTheSetting) {
  ArmorLines armor = SplitCrLf(Armored("abc", "2.3"));
  ASSERT_GE(armor.lines.size(), 2u);
  EXPECT_EQ(armor.lines[1], "Version: 2.3");
}

TEST(ArmorKeyFile, MissingSourceIsAFatalError) {
  TempDir dir;
  EXPECT_THROW(ArmorKeyFile(dir.File("none.pgp"), dir.File("out.asc"), 0644, "2.6.2"),
               RunTimeError);
  // Here the target's directory is missing as well, and the error must still be a RunTimeError.
  EXPECT_THROW(ArmorKeyFile(dir.File("none.pgp"), dir.File("no/such/dir/out.asc"), 0644, "2.6.2"),
               RunTimeError);
}

// gpg1 reads our armor back to exactly the bytes we armored, and rejects it when the
// checksum line is wrong, so it checks our CRC-24 too.
TEST(ArmorKeyFile, Gpg1DearmorsToTheSameBytes) {
  WX_REQUIRE_TOOL("gpg1");
  TempDir dir;
  for (size_t n : {1, 2, 3, 47, 48, 49, 50, 51, 144, 1000, 5000}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    Bytes binary = RandomBytes(n);
    WriteFile(dir.File("key.pgp"), binary);
    ArmorKeyFile(dir.File("key.pgp"), dir.File("key.asc"), 0644, "2.6.2");
    // The scratch home directory and --no-options keep the user's own gpg1 keys and settings out
    // of the result.
    std::string gpg = "gpg1 --homedir '" + dir.Path().string() + "' --batch --quiet --no-options";
    CommandResult r = RunCommand(gpg + " --dearmor < '" + dir.File("key.asc") + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == binary);

    Bytes armored = ReadFile(dir.File("key.asc"));
    // Skips CR, LF and '=' to reach the first checksum character. Data lines cannot match, since
    // padding comes only at the end of a group.
    size_t sum = armored.rfind("\r\n=") + 3;
    // The replacement always differs from the old character and is still valid radix-64, so only
    // the checksum's value is wrong.
    armored[sum] = armored[sum] == 'A' ? 'B' : 'A';
    WriteFile(dir.File("bad.asc"), armored);
    EXPECT_NE(RunCommand(gpg + " --dearmor < '" + dir.File("bad.asc") + "' >/dev/null 2>&1").status,
              0);
  }
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The character-at-a-time decoder the fast one replaced, kept to check it against.
std::optional<std::string> ReferenceDecode(std::string_view text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  bool padded = false;
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    // Padding is not counted: "Zg", "Zg=" and "Zg==" all decode to "f". Only blanks, line ends or
    // more '=' may follow it.
    if (c == '=') {
      padded = true;
      continue;
    }
    size_t v = alphabet.find(static_cast<char>(c));
    if (c == 0 || v == std::string::npos || padded) return std::nullopt;
    // Old bits fall off the top of acc harmlessly, as at most 12 are pending. For "Zg", 25 and 32
    // make 1632; shifted right by 4 that is 102, 'f', and the 4 bits left are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Every length mod 3 (the padding) and mod 4 (where the groups fall), with line breaks,
// blanks and stray bytes put in at random places: the same answer as the old decoder.
TEST(DecodeRadix64, AgreesWithTheCharacterAtATimeDecoder) {
  std::mt19937 random(38);
  // The zero byte needs the counted constructor, as a plain literal would be an empty string. "A"
  // is a valid character: before the padding it shifts the groups, after it the text must be
  // refused.
  const std::string noise[] = {"\n", "\r\n", " ", "\t", "=", "*", "-", std::string(1, '\0'),
                               "\xC3\xA9", "A", "=="};
  for (size_t n = 0; n < 200; ++n) {
    Bytes data = RandomBytes(n);
    std::string encoded = R64(data);
    ASSERT_EQ(DecodeRadix64(encoded), std::optional<std::string>(data)) << n;
    for (int round = 0; round < 8; ++round) {
      std::string text = encoded;
      int inserts = static_cast<int>(random() % 4);
      for (int k = 0; k < inserts; ++k) {
        // The + 1 lets an insert land after the last character too.
        size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        text.insert(at, noise[random() % std::size(noise)]);
      }
      EXPECT_EQ(DecodeRadix64(text), ReferenceDecode(text)) << n << ": " << text;
    }
  }
}

// gpg1's own armour of random files decodes to the same bytes, and our encoding of the
// same bytes is its body line for line.
TEST(DecodeRadix64, ReadsGpg1sArmour) {
  WX_REQUIRE_TOOL("gpg1");
  TempDir dir;
  for (size_t n : {1, 2, 3, 4, 5, 6, 7, 11, 12, 47, 48, 49, 50, 95, 96, 97, 1000, 70001}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    Bytes binary = RandomBytes(n);
    WriteFile(dir.File("in.bin"), binary);
    std::string gpg = "gpg1 --homedir '" + dir.Path().string() + "' --batch --quiet --no-options";
    CommandResult r = RunCommand(gpg + " --enarmor < '" + dir.File("in.bin") + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    std::string armour = r.out;
    size_t body = armour.find("\n\n") + 2;
    size_t sum = armour.find("\n=", body);
    ASSERT_NE(sum, std::string::npos);
    // Keeps the line feed of the last data line, to match the one the loop below adds after each
    // line.
    std::string lines = armour.substr(body, sum + 1 - body);
    EXPECT_EQ(DecodeRadix64(lines), std::optional<std::string>(binary));
    std::string ours;
    // 48 bytes fill a line of 64 characters. As 48 is a multiple of 3, only the last piece can
    // need padding.
    for (size_t i = 0; i < n; i += 48) {
      AppendRadix64(ours, reinterpret_cast<const uint8_t*>(binary.data()) + i,
                    std::min<size_t>(48, n - i));
      ours += '\n';
    }
    EXPECT_EQ(ours, lines);
    uint32_t crc = UpdateCrc24(Crc24Init, reinterpret_cast<const uint8_t*>(binary.data()), n);
    EXPECT_EQ(armour.substr(sum + 1, 5), ArmorChecksum(crc));
  }
}

}  // namespace
}  // namespace wx
