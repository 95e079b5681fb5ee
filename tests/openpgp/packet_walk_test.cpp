// The walk over packets in memory (what wendax-pgp reads key files, gpg's exports and
// messages with) and the packets it writes.
#include "openpgp/packet_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/bytes.h"

namespace wx {
namespace {

using testutil::Bytes;

// Each case pairs a header form with the packets expected before any damage: types and sizes run
// in step, one entry per packet, and an empty error means the walk reached the end of the data.
TEST(WalkPackets, HeadersOfBothFormats) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<int> types;
    std::vector<size_t> sizes;
    std::string error;
  };
  const std::string body300(300, 'x');
  // An old-format first byte holds the type in bits 5 to 2 and the length type in bits 1 and 0:
  // 0xB4 gives 13 and 0, 0x99 gives 6 and 1. A new-format byte keeps the type in its low six bits:
  // 0xCD gives 13. The two-byte new length 0xC0, 108 is (192 - 192) * 256 + 108 + 192 = 300.
  const std::vector<Case> cases = {
      {"old format, one length byte", Bytes({0xB4, 2, 'a', 'b'}), {13}, {2}, ""},
      {"old format, two length bytes", Bytes({0x99, 1, 44}) + body300, {6}, {300}, ""},
      {"old format, four length bytes", Bytes({0x8A, 0, 0, 0, 1, 'z'}), {2}, {1}, ""},
      {"old format, length type 3 runs to the end", Bytes({0xAF, 'l', 'i', 't'}), {11}, {3}, ""},
      {"new format, one byte", Bytes({0xCD, 1, 'u', 0xC2, 0}), {13, 2}, {1, 0}, ""},
      {"new format, two bytes", Bytes({0xC6, 0xC0, 108}) + body300, {6}, {300}, ""},
      {"new format, five bytes", Bytes({0xC2, 0xFF, 0, 0, 0, 2, 1, 2}), {2}, {2}, ""},
      {"new format, partial lengths",
       Bytes({0xCB, 0xE1, 1, 2}),
       {},
       {},
       "partial body lengths are not allowed here"},
      {"not a header", Bytes({0x41, 1}), {}, {}, "not a packet header"},
      {"ends inside a body", Bytes({0xB4, 5, 'a'}), {}, {}, "ends inside a packet"},
      {"ends inside a header",
       Bytes({0xB4, 1, 'a', 0x99, 1}),
       {13},
       {1},
       "ends inside a packet header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PacketWalk walk = WalkPackets(c.data);
    EXPECT_EQ(walk.Error, c.error);
    // The count must match before the loop, which indexes both lists by i. Packets ahead of the
    // damage still count, as in the last case.
    ASSERT_EQ(walk.Packets.size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i) {
      EXPECT_EQ(walk.Packets[i].Type, c.types[i]);
      EXPECT_EQ(walk.Packets[i].Body.size(), c.sizes[i]);
    }
  }
}

TEST(WalkPackets, WrittenPacketsWalkBack) {
  const std::string big(70000, 'b');
  // 255 and 65535 are the largest sizes one and two length bytes can hold, so the steps to the
  // next longer field are crossed here.
  for (size_t size : {size_t{0}, size_t{255}, size_t{256}, size_t{65535}, size_t{65536}}) {
    const std::string packet = OldPacket(SignaturePacket, big.substr(0, size));
    const std::string data = packet + OldPacket(UserIdPacket, "me");
    const PacketWalk walk = WalkPackets(data);
    ASSERT_TRUE(walk.Error.empty()) << size;
    ASSERT_EQ(walk.Packets.size(), 2u);
    EXPECT_EQ(walk.Packets[0].Body.size(), size);
    // Offset points at the header, so the second packet starts right after the first one's header
    // and body.
    EXPECT_EQ(walk.Packets[1].Offset, packet.size());
    EXPECT_EQ(walk.Packets[1].Body, "me");
  }
  const std::string data = LiteralPacket('t', "MSG.TXT", 0x01020304, "hello");
  const PacketWalk literal = WalkPackets(data);
  ASSERT_EQ(literal.Packets.size(), 1u);
  EXPECT_EQ(literal.Packets[0].Type, LiteralDataPacket);
  // The literal body is the format letter, the name's length (7) and the name, the date as four
  // bytes with the highest first, then the text.
  EXPECT_EQ(literal.Packets[0].Body, Bytes({'t', 7}) + "MSG.TXT" + Bytes({1, 2, 3, 4}) + "hello");
  EXPECT_FALSE(HoldsKeys(literal));
  const std::string key = OldPacket(PublicKeyPacket, "k");
  EXPECT_TRUE(HoldsKeys(WalkPackets(key)));
}

}  // namespace
}  // namespace wx
