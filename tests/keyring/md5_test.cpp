/*
 * Checks the MD5 code three ways: against fixed digests, against itself when input arrives in
 * pieces, and against the md5sum tool on seeded pseudo-random buffers.
 */
#include "openpgp/md5.h"

#include <gtest/gtest.h>

#include "packet_fixtures.h"

namespace wx {
namespace {

using namespace fixtures;

std::string Hex(const Md5Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    // High nibble first and in lower case, as md5sum prints it: 0xd4 gives "d4".
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(Md5, Rfc1321Suite) {
  struct {
    std::string in, digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : suite) EXPECT_EQ(Hex(Md5Of(c.in.data(), c.in.size())), c.digest) << c.in;
}

TEST(Md5, PiecesGiveTheSameDigestAsOneBuffer) {
  Bytes data = RandomBytes(1000);
  Md5Digest whole = Md5Of(data.data(), data.size());
  // Around the 64-byte block: 64 ends on each boundary, 63 and 65 drift across it, 200 spans
  // several blocks. The last piece may be shorter: step 65 leaves 25 bytes.
  for (size_t step : {1, 3, 55, 63, 64, 65, 200}) {
    Md5 md5;
    for (size_t pos = 0; pos < data.size(); pos += step)
      md5.Update(data.data() + pos, std::min(step, data.size() - pos));
    EXPECT_EQ(md5.Final(), whole) << "step " << step;
  }
}

// Lengths around the padding boundaries and a few large buffers, against md5sum.
TEST(Md5, AgreesWithMd5sumOnRandomBuffers) {
  WX_REQUIRE_TOOL("md5sum");
  TempDir dir;
  // 55 bytes plus the 0x80 byte and the 8-byte length fill one block; 56 needs a second. 119 and
  // 120 repeat this one block later.
  for (size_t n : {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 4096, 8200, 16390, 100000}) {
    Bytes data = RandomBytes(n);
    WriteFile(dir.File("buf"), data);
    CommandResult r = RunCommand("md5sum '" + dir.File("buf") + "'");
    ASSERT_EQ(r.status, 0);
    // md5sum prints the file name after the 32 digits, so only those are compared.
    EXPECT_EQ(Hex(Md5Of(data.data(), data.size())), r.out.substr(0, 32)) << n << " bytes";
  }
}

}  // namespace
}  // namespace wx
