// The packets of a file read in blocks: the same packets, bodies and damage as the walk
// over the same bytes in memory, whatever the block size, and special files refused.
#include "openpgp/packet_stream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/bytes.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::Bytes;

TEST(PacketStream, GivesWhatTheWalkInMemoryGives) {
  testutil::TempDir dir;
  const std::string ring = OldPacket(PublicKeyPacket, std::string(300, 'k')) +
                           OldPacket(UserIdPacket, "Alice <a@example.org>") +
                           OldPacket(TrustPacket, Bytes({3})) +
                           OldPacket(SignaturePacket, std::string(70000, 's')) +
                           Bytes({0xC6, 0xC0, 108}) + std::string(300, 'n');
  std::vector<std::pair<const char*, std::string>> cases = {
      {"a whole ring", ring},
      {"empty", ""},
      {"old format, length type 3 runs to the end", ring + Bytes({0xAF, 'l', 'i', 't'})},
      {"not a header", ring + Bytes({0x41, 1})},
      {"partial lengths", ring + Bytes({0xCB, 0xE1, 1, 2})},
      {"five-byte length cut short", ring + Bytes({0xC2, 0xFF, 0, 0})},
  };
  // A ring cut at every place around its packet boundaries.
  for (size_t cut : {size_t{1}, size_t{2}, size_t{302}, size_t{304}, size_t{330}, ring.size() - 1})
    cases.emplace_back("cut short", ring.substr(0, cut));
  for (const auto& [name, data] : cases) {
    const PacketWalk walk = WalkPackets(data);
    const std::string path = dir.File("ring.pgp");
    testutil::WriteBytes(path, data);
    for (size_t block : {size_t{7}, size_t{4096}, size_t{1} << 20}) {
      SCOPED_TRACE(std::string(name) + ", blocks of " + std::to_string(block));
      PacketStream stream(block);
      ASSERT_TRUE(stream.Open(path));
      std::vector<Packet> got;
      for (Packet p; stream.Next(p, 1u << UserIdPacket | 1u << TrustPacket | 1u << SignaturePacket);) {
        got.push_back(p);
        // A body comes only for the tags asked for, and holds the packet's bytes.
        const Packet& want = walk.Packets.at(got.size() - 1);
        EXPECT_EQ(p.Type, want.Type);
        EXPECT_EQ(p.Offset, want.Offset);
        const bool asked = p.Type == UserIdPacket || p.Type == TrustPacket || p.Type == SignaturePacket;
        EXPECT_EQ(p.Body, asked ? want.Body : std::string_view());
      }
      EXPECT_EQ(got.size(), walk.Packets.size());
      EXPECT_EQ(stream.Error(), walk.Error);
      EXPECT_EQ(stream.ErrorOffset(), walk.ErrorOffset);
    }
  }
}

TEST(PacketStream, RefusesWhatIsNoRegularFile) {
  testutil::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  PacketStream stream;
  EXPECT_FALSE(stream.Open(dir.File("fifo")));  // and does not block
  EXPECT_FALSE(stream.Open(dir.Path()));
  EXPECT_FALSE(stream.Open(dir.File("missing")));
}

}  // namespace
}  // namespace wx
