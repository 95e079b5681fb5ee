/*
 * Tests ReadKeyring on keyring files put together packet by packet, and ReadPacketLength and
 * ReadBE32 on short byte strings. A ring is written to a temporary directory and read into a
 * KeyList, whose slots count from 1 and are compared with the expected fields. A filled list has
 * to be cleared with ClearKeyList before the next ring, because a read into a list in use changes
 * nothing and returns the count already held. Two endings are kept apart: a skipped packet that
 * runs past the end stops the reading quietly, while a file that ends inside bytes being read
 * throws RunTimeError.
 */
#include "keyring/keyring_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "keyring/key_format.h"
#include "packet_fixtures.h"
#include "support/run_time_error.h"

// The case tables leave trailing fields of Expected at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace wx {
namespace {

using namespace fixtures;

// What one slot of the list should hold. The defaults for bits and creation time are those of an
// unchanged KeySpec, so a row only spells out what its case alters.
struct Expected {
  bool secret = false;
  uint16_t bits = 1024;
  uint32_t keyId = 0;
  uint32_t created = 700000000;
  Bytes userId;
  // User IDs after the first, in file order; the reader keeps at most five of them.
  std::vector<Bytes> extras;
  // Stays 0 for a public key without a trust byte; a secret key is expected to have 7.
  uint8_t trust = 0;
  int64_t filePos = -1;  // checked when not -1
  // Offset of the first byte after the packet header, so filePos plus 2, 3 or 5 for length types
  // 0, 1 and 2. Checked when not negative.
  int64_t bodyPos = -1;
};

// One ring and the keys it should list, in order. The version comes last so that rows can leave it
// out; it matters only for the width of the key ID.
struct Case {
  const char* name;
  Bytes ring;
  std::vector<Expected> keys;
  std::string pgpVersion = "2.6.2";
};

// The directory lives only as long as this call, so whatever a test checks afterwards must come
// from the list itself and not from the file.
KeyNumber ReadInto(const Bytes& ring, KeyList& list, const std::string& pgpVersion = "2.6.2") {
  TempDir dir;
  WriteFile(dir.File("PUBRING.PGP"), ring);
  return ReadKeyring(dir.File("PUBRING.PGP"), list, pgpVersion);
}

// Each block builds its ring first and takes the expected key ID from the same KeySpec, so random
// moduli need no fixed numbers.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    KeySpec k;
    k.created = 0x2A3B4C5D;
    // Three trust bytes compete: 5 right after the key, 3 after the user ID and 7 after the
    // signature. The first one counts and the later ones must not replace it.
    Bytes ring = PublicKey(k) + TrustPacket(0x05) + UserIdPacket("Alice <a@example.org>") +
                 TrustPacket(0x03) + Signature() + TrustPacket(0x07);
    cases.push_back(
        {"one public key",
         ring,
         {{false, 1024, Low32(k.n), 0x2A3B4C5D, "Alice <a@example.org>", {}, 0x05, 0, 2}}});
  }
  {
    KeySpec k;
    k.n = RandomMpiValue(1024);
    k.n.replace(k.n.size() - 4, 4, "\x12\x34\xAB\xCD");
    Bytes ring = PublicKey(k) + UserIdPacket("Bob");
    cases.push_back({"key ID is the last four bytes of n",
                     ring,
                     {{false, 1024, 0x1234ABCD, 700000000, "Bob"}}});
    // The same ring under version 2.3: 0x1234ABCD loses its upper half and becomes 0xABCD.
    cases.push_back(
        {"PGP 2.3 keeps the low 16 bits", ring, {{false, 1024, 0xABCD, 700000000, "Bob"}}, "2.3"});
    // The version is compared as a whole string, so "2.3a" does not count as 2.3 and keeps all 32
    // bits.
    cases.push_back(
        {"only exactly 2.3 shortens", ring, {{false, 1024, 0x1234ABCD, 700000000, "Bob"}}, "2.3a"});
  }
  {
    KeySpec k;
    Bytes ring = PublicKey(k);
    // The first goes to UserId, numbers 2 to 6 to the extras, and number 7 is dropped without
    // disturbing the key.
    for (int i = 1; i <= 7; ++i) ring += UserIdPacket("uid " + std::to_string(i)) + TrustPacket(1);
    cases.push_back({"seven user IDs keep six",
                     ring,
                     {{false,
                       1024,
                       Low32(k.n),
                       700000000,
                       "uid 1",
                       {"uid 2", "uid 3", "uid 4", "uid 5", "uid 6"},
                       0x01}}});
  }
  {
    KeySpec k;
    Bytes long100(100, 'x');
    // Cycling letters show a cut that starts at the wrong place, which a run of equal characters
    // would hide.
    for (int i = 0; i < 100; ++i) long100[i] = static_cast<char>('A' + i % 26);
    Bytes ring = PublicKey(k) + UserIdPacket(long100) + UserIdPacket(long100);
    cases.push_back(
        {"a 100-character user ID keeps 80",
         ring,
         {{false, 1024, Low32(k.n), 700000000, long100.substr(0, 80), {long100.substr(0, 80)}}}});
  }
  {
    KeySpec k;
    Bytes huge(300, 'u');
    huge[0] = 'H';
    KeySpec k2;
    // 300 does not fit a one-byte length, hence length type 1. After 80 bytes are kept, the other
    // 220 must be skipped, or the trust byte 2 and the second key would be missed.
    Bytes ring = PublicKey(k) + UserIdPacket(huge, 1) + TrustPacket(2) + PublicKey(k2) +
                 UserIdPacket("next");
    cases.push_back({"a 300-byte user ID is cut and skipped by its length",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, huge.substr(0, 80), {}, 2},
                      {false, 1024, Low32(k2.n), 700000000, "next"}}});
  }
  {
    KeySpec a, b;
    // There is no trust packet here, so the 7 expected for both keys comes from their being
    // secret. The 300 random bytes behind the key fields must be skipped by the packet length to
    // reach the user ID.
    Bytes ring = Packet(SecKey, KeyBody(a) + RandomBytes(300)) + UserIdPacket("Me") +
                 Packet(SecKey, KeyBody(b) + RandomBytes(300)) + UserIdPacket("Me too");
    cases.push_back({"secret keyring",
                     ring,
                     {{true, 1024, Low32(a.n), 700000000, "Me", {}, 7},
                      {true, 1024, Low32(b.n), 700000000, "Me too", {}, 7}}});
  }
  {
    KeySpec k;
    Bytes ring = UserIdPacket("orphan") + TrustPacket(6) + Signature() + PublicKey(k) +
                 UserIdPacket("Carol");
    // The key starts at 162: 2 + 6 for the user ID, 3 for the trust packet and 2 + 149 for the
    // signature. The orphan's trust 6 must not pass to Carol, whose trust stays 0.
    cases.push_back({"packets before the first key are skipped",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, "Carol", {}, 0, 2 + 6 + 3 + 2 + 149}}});
  }
  {
    KeySpec a, b;
    Bytes ring = PublicKey(a) + PublicKey(b) + UserIdPacket("second key");
    cases.push_back({"a key directly after a key has no user ID",
                     ring,
                     {{false, 1024, Low32(a.n), 700000000, ""},
                      {false, 1024, Low32(b.n), 700000000, "second key"}}});
  }
  {
    // Length type 3 is an empty packet: the bytes after its CTB are read as packets.
    KeySpec k;
    Bytes ring = Bytes(1, static_cast<char>(0x80 | (Comment << 2) | 3)) + PublicKey(k) +
                 UserIdPacket("Dave");
    cases.push_back({"length type 3 is an empty packet",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, "Dave", {}, 0, 1, 3}}});
  }
  {
    KeySpec k1, k4;
    Bytes first = PublicKey(k1, 1) + UserIdPacket("two-byte");
    // The second key's offsets count from the start of the file, and its body lies five bytes in:
    // the CTB and a four-byte length.
    Bytes ring = first + PublicKey(k4, 2) + UserIdPacket("four-byte", 2) + TrustPacket(5);
    int64_t second = static_cast<int64_t>(first.size());
    cases.push_back(
        {"length types 1 and 2",
         ring,
         {{false, 1024, Low32(k1.n), 700000000, "two-byte", {}, 0, 0, 3},
          {false, 1024, Low32(k4.n), 700000000, "four-byte", {}, 5, second, second + 5}}});
  }
  {
    // GnuPG rewrites keyrings with two-byte trust packets.
    KeySpec k;
    Bytes ring = PublicKey(k) + Packet(TrustTag, "\x86\x00") + UserIdPacket("Eve") +
                 Packet(TrustTag, "\x01\x00");
    cases.push_back(
        {"two-byte trust packet", ring, {{false, 1024, Low32(k.n), 700000000, "Eve", {}, 0x86}}});
  }
  {
    KeySpec k;
    Bytes ring = PublicKey(k) + UserIdPacket("Frank") + TrustPacket(0x87) + TrustPacket(0x01);
    cases.push_back({"first trust after a user ID when none follows the key",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, "Frank", {}, 0x87}}});
  }
  {
    KeySpec k;
    // Taking the empty packet as a trust of 0 would block the real byte, 6, that follows the user
    // ID.
    Bytes ring = PublicKey(k) + Packet(TrustTag, "") + UserIdPacket("Gina") + TrustPacket(0x06);
    cases.push_back({"an empty trust packet holds no trust byte",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, "Gina", {}, 0x06}}});
  }
  {
    KeySpec k;
    // The length is 16 short of 2^32, so adding it to the position in 32 bits would wrap to 16
    // bytes before the packet's body. The reading must stop there and keep Hank.
    Bytes ring =
        PublicKey(k) + UserIdPacket("Hank") + Header(Sig, 0xFFFFFFF0u, 2) + RandomBytes(10);
    cases.push_back({"a packet running past the end ends the reading",
                     ring,
                     {{false, 1024, Low32(k.n), 700000000, "Hank"}}});
  }
  {
    // Bit counts below 32: the modulus is shorter than a key ID and is taken whole.
    struct Small {
      uint16_t bits;
      Bytes n;
      uint32_t id;
    } smalls[] = {{0, "", 0},
                  {8, "\xA5", 0xA5},
                  {20, "\x0F\x12\x34", 0x0F1234},
                  {31, "\x7F\x01\x02\x03", 0x7F010203}};
    for (auto& s : smalls) {
      KeySpec k;
      k.bits = s.bits;
      k.n = s.n;
      Bytes body = Bytes(1, '\x03') + BE32(k.created) + BE16(0) + Bytes(1, '\x01') + BE16(s.bits) +
                   s.n + BE16(k.eBits) + k.e;
      Bytes ring = Packet(PubKey, body) + UserIdPacket("tiny") + TrustPacket(2);
      cases.push_back(
          {"bit count below 32", ring, {{false, s.bits, s.id, 700000000, "tiny", {}, 2}}});
    }
  }
  {
    // 65535 bits: 8192 bytes of n, the key ID taken from their end.
    KeySpec k;
    // The largest 16-bit count: 65535 + 7 no longer fits 16 bits, so rounding up to bytes needs a
    // wider type.
    k.bits = 65535;
    Bytes ring = PublicKey(k) + UserIdPacket("big");
    cases.push_back({"a 65535-bit modulus", ring, {{false, 65535, Low32(k.n), 700000000, "big"}}});
  }
  {
    // User IDs are bytes: control characters and code page 437 letters are kept as stored.
    KeySpec k;
    Bytes text = "J\x81rgen \x01\x1B[2J \x8E";
    Bytes ring = PublicKey(k) + UserIdPacket(text);
    cases.push_back(
        {"user ID bytes as stored", ring, {{false, 1024, Low32(k.n), 700000000, text}}});
  }
  return cases;
}

TEST(ReadKeyring, PacketSequences) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    KeyList list;
    uint16_t count = ReadInto(c.ring, list, c.pgpVersion);
    // Stops the test on a wrong count, since the loop below indexes the expected keys by it.
    ASSERT_EQ(count, c.keys.size());
    EXPECT_EQ(list.Count(), count);
    EXPECT_TRUE(list.Notice().empty());
    for (uint16_t i = 1; i <= count; ++i) {
      SCOPED_TRACE("key " + std::to_string(i));
      const Expected& want = c.keys[i - 1];
      const KeyEntry& got = list[i];
      EXPECT_EQ(got.IsSecret, want.secret);
      EXPECT_EQ(got.Bits, want.bits);
      EXPECT_EQ(got.KeyId, want.keyId);
      EXPECT_EQ(got.Created, want.created);
      EXPECT_EQ(got.UserId, want.userId);
      ASSERT_EQ(got.ExtraCount, want.extras.size());
      for (size_t j = 0; j < want.extras.size(); ++j)
        EXPECT_EQ(got.ExtraUserIds[j], want.extras[j]);
      EXPECT_EQ(got.ExtraUserIds.size(), want.extras.size());
      EXPECT_EQ(got.Trust, want.trust);
      EXPECT_EQ(got.Fingerprint, "");
      if (want.filePos >= 0) {
        EXPECT_EQ(got.FilePos, want.filePos);
      }
      if (want.bodyPos >= 0) {
        EXPECT_EQ(got.BodyPos, want.bodyPos);
      }
    }
    ClearKeyList(list, count);
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(ReadKeyring, MissingOrUnreadableFileGivesAnEmptyList) {
  TempDir dir;
  // The second name is the temporary directory itself, which exists but cannot be read as a
  // keyring.
  for (const std::string& name : {dir.File("NOPE.PGP"), dir.Path().string()}) {
    KeyList list;
    uint16_t count = 77;
    count = ReadKeyring(name, list, "2.6.2");
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(list.IsOccupied(1));
  }
  KeyList list;
  EXPECT_EQ(ReadInto("", list), 0);
}

TEST(ReadKeyring, ASecondReadWhileTheListHoldsKeysChangesNothing) {
  KeySpec a, b;
  TempDir dir;
  WriteFile(dir.File("one.pgp"), PublicKey(a) + UserIdPacket("first ring"));
  // Two keys in this ring, so the 1 returned below can only be the count of the list already held.
  WriteFile(dir.File("two.pgp"),
            PublicKey(b) + UserIdPacket("x") + PublicKey(b) + UserIdPacket("y"));
  KeyList list;
  uint16_t count = ReadKeyring(dir.File("one.pgp"), list, "2.6.2");
  ASSERT_EQ(count, 1);
  const uint16_t second = ReadKeyring(dir.File("two.pgp"), list, "2.6.2");
  EXPECT_EQ(second, 1);  // the keys the list holds, untouched
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[1].UserId, "first ring");
}

// Builds n public keys whose user IDs carry their number, so a slot can be checked against its
// place in the file.
Bytes ManyKeys(int n) {
  KeySpec k;
  k.bits = 512;
  Bytes ring;
  for (int i = 1; i <= n; ++i) {
    k.n.clear();
    ring += PublicKey(k) + TrustPacket(5) + UserIdPacket("key " + std::to_string(i));
  }
  return ring;
}

// Only memory bounds the list: a keyring of 100,000 keys lists all of them, in order, and
// clearing it leaves the list empty and ready for the next keyring.
TEST(ReadKeyring, NoLimitOnTheNumberOfKeys) {
  const Bytes ring = ManyKeys(100000);
  KeyList list;
  // Held in 16 bits, 100000 would come out as 34464, and slot 65536 below would turn into 0.
  const KeyNumber count = ReadInto(ring, list);
  EXPECT_EQ(count, 100000u);
  EXPECT_EQ(list.Count(), 100000u);
  EXPECT_EQ(list[1].UserId, "key 1");
  EXPECT_EQ(list[65536].UserId, "key 65536");
  EXPECT_EQ(list[100000].UserId, "key 100000");
  EXPECT_THROW(list[100001], RunTimeError);

  TempDir dir;
  WriteFile(dir.File("small.pgp"), ManyKeys(2));
  EXPECT_EQ(ReadKeyring(dir.File("small.pgp"), list, "2.6.2"), 100000u);  // the list is in use
  ClearKeyList(list, count);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.IsOccupied(1));
  EXPECT_EQ(ReadKeyring(dir.File("small.pgp"), list, "2.6.2"), 2u);
  ClearKeyList(list, 2);
}

TEST(ReadKeyring, EntriesLeftByAPartialClearAreReplaced) {
  KeyList list;
  ASSERT_EQ(ReadInto(ManyKeys(5), list), 5);
  // Empties slots 1 to 3 and leaves 4 and 5 occupied. Unlike a list whose first slot is still in
  // use, this one accepts a new read.
  ClearKeyList(list, 3);
  EXPECT_EQ(ReadInto(ManyKeys(4), list), 4);
  EXPECT_EQ(list[4].UserId, "key 4");
  EXPECT_EQ(list.Count(), 5);  // slot 5 still holds the old key 5 until it is cleared
}

// The counterpart of the packet running past the end in Cases: there the bytes were only to be
// skipped, here the reader needs their contents and must not list a half-read key.
TEST(ReadKeyring, FileEndingInsideWhatMustBeReadIsAFatalReadError) {
  KeySpec k;
  Bytes key = PublicKey(k);
  struct Truncated {
    const char* name;
    Bytes ring;
  } cases[] = {
      {"inside a length", Bytes(1, static_cast<char>(0x80 | (Sig << 2) | 2)) + "\x00\x01"},
      {"inside the key fields", key.substr(0, 9)},
      {"inside n before the key ID", key.substr(0, 100)},
      {"inside a user ID that is read", key + Header(Uid, 20, 0) + "short"},
      {"at a trust byte that is read", key + Header(TrustTag, 1, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyList list;
    try {
      ReadInto(c.ring, list);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.Number(), error::DiskRead);
    }
  }
}

// 100 MB of zero bytes is fifty million empty two-byte packets; of random bytes, packets
// of every length. Both are read to the end without a key or a fault.
TEST(ReadKeyring, LargeFilesOfNoKeysEnd) {
  TempDir dir;
  const std::string zeros = dir.File("zeros.pgp");
  WriteFile(zeros, "");
  // Extending the empty file with truncate makes it read as zeros without writing 100 MB.
  ASSERT_EQ(truncate(zeros.c_str(), 100 << 20), 0);
  KeyList list;
  uint16_t count = 5;
  count = ReadKeyring(zeros, list, "2.6.2");
  EXPECT_EQ(count, 0);

  // Random bytes without the key packet types, so that nothing has to be read.
  Bytes noise = RandomBytes(4 << 20);
  // Bits 2 to 5 of a CTB hold the packet type: 0x14 is a secret key and 0x18 a public key.
  // Flipping 0x20 turns type 5 into 13 and 6 into 14. Each byte is treated, since any of them may
  // be read as a CTB.
  for (auto& c : noise)
    if ((c & 0x3C) == 0x14 || (c & 0x3C) == 0x18) c = static_cast<char>(c ^ 0x20);
  WriteFile(dir.File("noise.pgp"), noise);
  count = ReadKeyring(dir.File("noise.pgp"), list, "2.6.2");
  EXPECT_EQ(count, 0);
}

// The low two bits of the CTB choose one, two, four or no length bytes. The caller reads the CTB
// first, and the position must then stand on the first body byte.
TEST(ReadPacketLength, LengthTypes) {
  struct {
    Bytes bytes;
    uint32_t length;
    uint64_t next;
  } cases[] = {
      {"\x88\xC8", 200, 2},
      {Bytes("\x89\x01\x02", 3), 0x0102, 3},
      {Bytes("\x8A\xFF\x00\x00\x01", 5), 0xFF000001u, 5},
      {"\x8B", 0, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The extra bytes let a read that goes too far show up as a wrong position instead of an end
    // of file.
    WriteFile(dir.File("p"), c.bytes + "tail");
    ByteReader file;
    ASSERT_TRUE(file.Open(dir.File("p")));
    uint8_t ctb = file.ReadByte();
    EXPECT_EQ(ReadPacketLength(file, ctb), c.length);
    EXPECT_EQ(file.Position(), c.next);
  }
}

TEST(ReadBE32, MostSignificantFirst) {
  TempDir dir;
  WriteFile(dir.File("p"), Bytes("\xDE\xAD\xBE\xEF\x01", 5));
  ByteReader file;
  ASSERT_TRUE(file.Open(dir.File("p")));
  EXPECT_EQ(ReadBE32(file), 0xDEADBEEFu);
  // One byte is left after the first four, so the second read fails partway instead of returning a
  // short value.
  EXPECT_THROW(ReadBE32(file), RunTimeError);
}

}  // namespace
}  // namespace wx
