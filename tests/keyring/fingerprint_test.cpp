/*
 * Checks the MD5 fingerprint that is filled into a key entry after its keyring has been listed.
 * The ComputeFingerprint tests write a ring from packet fixtures, list it with ReadKeyring, then
 * pass a path again so that the key's bytes are read from the file. Replacing, cutting or
 * misnaming the file between those two calls sets up the caching and error cases.
 */
#include "keyring/fingerprint.h"

#include <gtest/gtest.h>

#include "gpg_oracle.h"
#include "keyring/key_format.h"
#include "keyring/keyring_reader.h"
#include "packet_fixtures.h"
#include "support/run_time_error.h"
#include "support/strings.h"

namespace wx {
namespace {

using namespace fixtures;

std::string Fingerprint(const Bytes& data) {
  return FormatFingerprint(Md5Of(data.data(), data.size()));
}

TEST(ComputeFingerprint, HashesNThenE) {
  // The expected hash covers the bytes of n and e without their bit counts. 1021 is not a multiple
  // of 8 and still takes 128 bytes.
  for (uint16_t bits : {512, 1021, 1024, 2047, 2048}) {
    KeySpec k;
    k.bits = bits;
    k.eBits = 17;
    k.e = Bytes("\x01\x00\x01", 3);
    TempDir dir;
    // The trust packet in front keeps the key from starting at offset 0.
    WriteFile(dir.File("ring"), TrustPacket(1) + PublicKey(k) + UserIdPacket("u"));
    KeyList list;
    uint16_t count = ReadKeyring(dir.File("ring"), list, "2.6.2");
    ASSERT_EQ(count, 1);
    ComputeFingerprint(dir.File("ring"), list[1]);
    EXPECT_EQ(list[1].Fingerprint, Fingerprint(k.n + k.e)) << bits;
  }
}

TEST(ComputeFingerprint, OnlyWhatThePacketHoldsIsHashed) {
  KeySpec k;
  Bytes body = KeyBody(k);
  // Claims a 65535-bit modulus (8192 bytes) in a packet of 200 bytes.
  Bytes claims = body.substr(0, 8) + BE16(65535) + RandomBytes(190);
  // The full 8192 bytes that 65535 bits round up to. In the type 3 case a 9-bit e follows in 2
  // bytes, and the 50 random bytes after it stay out of the hash.
  Bytes big = RandomBytes(8192);
  struct {
    const char* name;
    Bytes ring;
    Bytes hashed;
  } cases[] = {
      {"bounded by the length", Packet(PubKey, claims) + UserIdPacket("after") + RandomBytes(9000),
       claims.substr(10)},
      {"length type 3 runs to the end of the file",
       Packet(PubKey, claims.substr(0, 10) + big + BE16(9) + "\x01\x02" + RandomBytes(50), 3),
       big + "\x01\x02"},
      {"e cut off", Packet(PubKey, body.substr(0, body.size() - 2)), k.n},
      {"e bit count cut in half", Packet(PubKey, body.substr(0, body.size() - 2 - 1)), k.n},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.File("ring"), c.ring);
    KeyList list;
    uint16_t count = ReadKeyring(dir.File("ring"), list, "2.6.2");
    // Random bytes after the key may parse as further packets, so only a minimum is asserted.
    ASSERT_GE(count, 1);
    ComputeFingerprint(dir.File("ring"), list[1]);
    EXPECT_EQ(list[1].Fingerprint, Fingerprint(c.hashed));
  }
}

TEST(ComputeFingerprint, ComputedOncePerFilling) {
  KeySpec k;
  TempDir dir;
  WriteFile(dir.File("ring"), PublicKey(k));
  KeyList list;
  ReadKeyring(dir.File("ring"), list, "2.6.2");
  ComputeFingerprint(dir.File("ring"), list[1]);
  std::string first = list[1].Fingerprint;
  // Asserted so that the later comparison cannot pass on an empty or wrong first value.
  ASSERT_EQ(first, Fingerprint(k.n + k.e));
  // A changed keyring is not read again while the entry holds its fingerprint.
  KeySpec other;
  WriteFile(dir.File("ring"), PublicKey(other));
  ComputeFingerprint(dir.File("ring"), list[1]);
  EXPECT_EQ(list[1].Fingerprint, first);
}

TEST(ComputeFingerprint, KeyringThatDoesNotOpenLeavesItEmptyUntilItDoes) {
  KeySpec k;
  TempDir dir;
  WriteFile(dir.File("ring"), PublicKey(k));
  KeyList list;
  ReadKeyring(dir.File("ring"), list, "2.6.2");
  ComputeFingerprint(dir.File("gone"), list[1]);
  EXPECT_EQ(list[1].Fingerprint, "");
  ComputeFingerprint(dir.File("ring"), list[1]);
  EXPECT_EQ(list[1].Fingerprint, Fingerprint(k.n + k.e));
}

TEST(ComputeFingerprint, KeyringTruncatedSinceListedIsAFatalReadError) {
  KeySpec k;
  TempDir dir;
  Bytes key = PublicKey(k);
  WriteFile(dir.File("ring"), key);
  KeyList list;
  ReadKeyring(dir.File("ring"), list, "2.6.2");
  // The header still promises the whole packet, but the file ends after 60 bytes. Unlike a modulus
  // that overruns its packet, this raises an error instead of giving a shorter hash.
  WriteFile(dir.File("ring"), key.substr(0, 60));
  try {
    ComputeFingerprint(dir.File("ring"), list[1]);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Number(), error::DiskRead);
  }
}

TEST(ReaderAndFingerprints, AgreeWithGpg1OnHandBuiltKeyrings) {
  WX_REQUIRE_TOOL("gpg1");
  TempDir dir;
  Bytes ring;
  struct {
    uint16_t bits;
    // Type 0 has a one-byte length, at most 255, which is enough for the 512-bit key with its
    // 64-byte modulus.
    int lengthType;
    uint8_t trust;
    int userIds;
  } keys[] = {{1024, 1, 0x05, 1}, {1000, 1, 0x87, 3}, {2048, 2, 0x86, 2},
              {1021, 1, 0x07, 7}, {512, 0, 0x01, 1},  {768, 1, 0x06, 2}};
  uint32_t created = 600000000;
  for (const auto& key : keys) {
    KeySpec k;
    k.bits = key.bits;
    // Carried from key to key in steps of 40 days and 17 seconds, so no two keys share a creation
    // time; the first gets 603456017.
    k.created = created += 86400 * 40 + 17;
    if (key.bits >= 1024) {
      k.eBits = 17;
      k.e = Bytes("\x01\x00\x01", 3);
    }
    ring += PublicKey(k, key.lengthType) + TrustPacket(key.trust);
    for (int u = 1; u <= key.userIds; ++u)
      ring += UserIdPacket("User " + std::to_string(key.bits) + "-" + std::to_string(u) + " <u" +
                           std::to_string(u) + "@example.org>") +
              TrustPacket(0x03) + Signature() + TrustPacket(0x07);
  }
  WriteFile(dir.File("pubring.pgp"), ring);
  ExpectAgreementWithGpg1(dir.File("pubring.pgp"));
}

}  // namespace
}  // namespace wx
