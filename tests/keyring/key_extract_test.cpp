/*
 * Builds small keyrings from hand-made packets, extracts keys from them by user ID or by tag, and
 * holds the files written against the bytes they must contain. An Extraction writes the ring to a
 * scratch directory and lists it. The extract functions then read that file again through the
 * list, so a test can change the file or the list in between and see which of the two counts. The
 * binary extract is compared byte for byte; the armored one by its header lines and checksum, and
 * at the end by gpg1, where it is installed. The two helpers underneath, for packet headers and
 * for block copies, are tested on their own.
 */
#include "keyring/key_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "gpg_oracle.h"
#include "keyring/keyring_reader.h"
#include "openpgp/armor.h"
#include "packet_fixtures.h"
#include "support/run_time_error.h"
#include "testutil/file_size_limit.h"

namespace wx {
namespace {

using namespace fixtures;

// A keyring in a scratch directory, read into a list, with the extracts written there.
class Extraction {
 public:
  // The ring must be on disk before ReadKeyring, and must stay there, because the extract
  // functions copy packets from the file and not from the list. Directory is where the extracts
  // go. PgpDirectory is where an empty ring path is looked up; both are the scratch directory, so
  // an empty path finds PUBRING.PGP here.
  explicit Extraction(const Bytes& ring) {
    WriteFile(Ring(), ring);
    count = ReadKeyring(Ring(), list, "2.6.2");
    setup.Directory = dir.Path().string();
    setup.PgpVersion = "2.6.2";
    setup.PgpDirectory = dir.Path().string();
  }
  std::string Ring() const { return dir.File("PUBRING.PGP"); }
  Bytes Out(const char* name) const { return ReadFile(dir.File(name)); }

  TempDir dir;
  KeyList list;
  uint16_t count = 0;
  KeyTags tags;
  ExtractSetup setup;
};

// One key: its packets in the keyring and the ones an extract must hold.
struct KeyPackets {
  // The two differ by the trust packets, which are the keyring owner's own and must not leave it.
  Bytes ring, extract;
  Bytes userId;
};

// A trust packet follows the key, the user ID and the signature in the ring; the expected extract
// is the same three packets without them.
KeyPackets SimpleKey(const Bytes& userId) {
  KeySpec k;
  Bytes key = PublicKey(k), uid = UserIdPacket(userId), sig = Signature();
  return {key + TrustPacket(5) + uid + TrustPacket(3) + sig + TrustPacket(7), key + uid + sig,
          userId};
}

TEST(ExtractKey, CopiesKeyUserIdsAndSignaturesWithTheirHeaders) {
  KeySpec k;
  Bytes key = PublicKey(k, 1);
  Bytes uid1 = UserIdPacket("Ann <ann@example.org>", 0), uid2 = UserIdPacket("Ann at work", 2);
  // Signature() comes with a two-byte header, the CTB and one length byte. Cutting that off leaves
  // the body, which is wrapped again with a two-byte length (type 1) and a four-byte length (type
  // 2).
  Bytes sig1 = Signature(), sig2 = Packet(Sig, Signature().substr(2), 1),
        sig3 = Packet(Sig, Signature().substr(2), 2);
  // The trust packets and the comment packet must be dropped from the middle of the key, and the
  // copy must end where the next key begins.
  Bytes ring = key + TrustPacket(5) + uid1 + TrustPacket(3) + sig1 + TrustPacket(7) + sig2 +
               TrustPacket(7) + Packet(Comment, "a comment") + uid2 + Packet(TrustTag, "\x03\x00") +
               sig3 + TrustPacket(7) + SimpleKey("Someone else").ring;
  Extraction x(ring);
  ASSERT_EQ(x.count, 2);
  std::string pubring = x.Ring();
  EXPECT_EQ(ExtractKey(x.list, "Ann <ann@example.org>", x.count, pubring, x.setup), 1);
  Bytes binary = x.Out(KeyPgpName);
  EXPECT_TRUE(binary == key + uid1 + sig1 + sig2 + uid2 + sig3);
  auto packets = ParsePackets(binary);
  ASSERT_EQ(packets.size(), 6u);
  // The mask 0x3C keeps the packet type where it stands in an old-format CTB, shifted left by two:
  // 0x18 is type 6 (public key), 0x34 is 13 (user ID), 0x08 is 2 (signature). The low two bits are
  // the length type, which must come through as it was in the ring and not be shortened to the
  // smallest that fits.
  const uint8_t types[] = {0x18, 0x34, 0x08, 0x08, 0x34, 0x08};
  const int lengthTypes[] = {1, 0, 0, 1, 2, 2};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(packets[i].ctb & 0x3C, types[i]) << i;
    EXPECT_EQ(packets[i].ctb & 3, lengthTypes[i]) << i;
  }
}

// The user ID must match exactly, case included: "twin" is not "Twin", so two keys of the four are
// taken.
TEST(ExtractKey, EveryKeyWithTheUserIdInListOrder) {
  KeyPackets a = SimpleKey("Twin"), b = SimpleKey("Other"), c = SimpleKey("Twin"),
             d = SimpleKey("twin");
  Extraction x(a.ring + b.ring + c.ring + d.ring);
  ASSERT_EQ(x.count, 4);
  std::string pubring = x.Ring();
  EXPECT_EQ(ExtractKey(x.list, "Twin", x.count, pubring, x.setup), 2);
  EXPECT_TRUE(x.Out(KeyPgpName) == a.extract + c.extract);
  // The list's order, not the file's: a sort may have moved them.
  x.list.Swap(1, 3);
  EXPECT_EQ(ExtractKey(x.list, "Twin", x.count, pubring, x.setup), 2);
  EXPECT_TRUE(x.Out(KeyPgpName) == c.extract + a.extract);
}

TEST(ExtractKey, NoMatchWritesAnEmptyExtract) {
  Extraction x(SimpleKey("Somebody").ring);
  std::string pubring = x.Ring();
  EXPECT_EQ(ExtractKey(x.list, "Nobody", x.count, pubring, x.setup), 0);
  EXPECT_EQ(x.Out(KeyPgpName), "");
  // With no data, the blank line is followed directly by the checksum. CRC-24 over nothing is its
  // start value 0xB704CE, which is "twTO" in base64.
  EXPECT_EQ(x.Out(KeyAscName),
            "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.2\r\n\r\n=twTO\r\n"
            "-----END PGP PUBLIC KEY BLOCK-----\r\n");
}

// The path is passed by reference and filled in: the caller's empty string holds the path that was
// found afterwards. PgpDirectory is pointed away from the scratch directory, so that its
// PUBRING.PGP cannot be the one found.
TEST(ExtractKey, EmptyPubringPathBecomesThePgpDirectorysAndStays) {
  KeyPackets a = SimpleKey("Me");
  TempDir pgpDir;
  WriteFile(pgpDir.File("pubring.pgp"), a.ring);  // a Unix PGP's lower-case name
  Extraction x(a.ring);
  x.setup.PgpDirectory = pgpDir.Path().string();
  std::string pubring;
  EXPECT_EQ(ExtractKey(x.list, "Me", x.count, pubring, x.setup), 1);
  EXPECT_EQ(pubring, pgpDir.File("pubring.pgp"));
  EXPECT_TRUE(x.Out(KeyPgpName) == a.extract);
}

TEST(ExtractKey, VersionLineFollowsTheSetting) {
  Extraction x(SimpleKey("Me").ring);
  x.setup.PgpVersion = "2.3";
  std::string pubring = x.Ring();
  ExtractKey(x.list, "Me", x.count, pubring, x.setup);
  EXPECT_TRUE(x.Out(KeyAscName)
                  .starts_with("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.3\r\n\r\n"));
}

// A block holding a key of version 4 or later (Ed25519 from a keybox, say) was written
// by no PGP 2.x program: its Version line names Wendax, whatever PGPVERSION says.
TEST(ExtractKey, VersionLineOfANewerKeyNamesWendax) {
  Extraction x(SimpleKey("Me").ring);
  // Only the list entry changes, the packets on disk stay as they were: the Version line is chosen
  // by what the list says of the key.
  x.list[1].Version = 4;
  std::string pubring = x.Ring();
  ExtractKey(x.list, "Me", x.count, pubring, x.setup);
  EXPECT_TRUE(x.Out(KeyAscName)
                  .starts_with(std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: Wendax ") +
                               WX_VERSION + "\r\n\r\n"));
  x.tags.SetTag(1, true);
  ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 1, x.setup);
  EXPECT_NE(x.Out(TmpKeysAscName).find(std::string("Version: Wendax ") + WX_VERSION), std::string::npos);
}

// key.pgp, key.asc, tmpkeys.pgp and tmpkeys.asc are made anew: a link planted under one
// of these names is replaced, never written through, and the temporaries are the user's
// alone.
TEST(ExtractKey, PlantedLinksAreNeverWrittenThrough) {
  Extraction x(SimpleKey("Me").ring);
  TempDir elsewhere;
  const std::string victim = elsewhere.File("victim");
  WriteFile(victim, "not yours");
  const char* names[] = {KeyPgpName, KeyAscName, TmpKeysPgpName, TmpKeysAscName};
  for (const char* name : names)
    ASSERT_EQ(::symlink(victim.c_str(), x.dir.File(name).c_str()), 0) << name;
  std::string pubring = x.Ring();
  EXPECT_EQ(ExtractKey(x.list, "Me", x.count, pubring, x.setup), 1);
  // Nothing is tagged, so the current key, number 1, is the one extracted.
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 1, x.setup), 1);
  EXPECT_TRUE(ReadFile(victim) == Bytes("not yours"));
  for (const char* name : names) {
    struct stat st {};
    // lstat does not follow links, so a link still in place would show up here as a link and not
    // as the regular file behind it.
    ASSERT_EQ(::lstat(x.dir.File(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_FALSE(x.Out(name).empty()) << name;
    // This compares pointers, not text, which works because the array was filled from these same
    // constants.
    if (name == TmpKeysPgpName || name == TmpKeysAscName) {
      EXPECT_EQ(st.st_mode & 0077, 0u) << name;
    }
  }
}

// Tags and the current key count from 1 and the vector from 0, so tags 3 and 7 are keys[2] and
// keys[6]. They are set in the order 7, 3 to show that the list's order decides, not the order of
// tagging.
TEST(ExtractTaggedKeys, TaggedKeysInListOrderElseTheCurrentOne) {
  std::vector<KeyPackets> keys;
  Bytes ring;
  for (int i = 1; i <= 8; ++i) {
    keys.push_back(SimpleKey("key " + std::to_string(i)));
    ring += keys.back().ring;
  }
  Extraction x(ring);
  ASSERT_EQ(x.count, 8);
  x.tags.SetTag(7, true);
  x.tags.SetTag(3, true);
  x.tags.SetTag(9, true);  // beyond the list: not a key
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 5, x.setup), 2);
  EXPECT_TRUE(x.Out(TmpKeysPgpName) == keys[2].extract + keys[6].extract);

  x.tags.ClearAll();
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 5, x.setup), 1);
  EXPECT_TRUE(x.Out(TmpKeysPgpName) == keys[4].extract);
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, "", x.count, 8, x.setup), 1);  // the PGP directory's
  EXPECT_TRUE(x.Out(TmpKeysPgpName) == keys[7].extract);

  // A current key that does not exist writes nothing.
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 0, x.setup), 0);
  EXPECT_EQ(x.Out(TmpKeysPgpName), "");
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 9, x.setup), 0);
  EXPECT_TRUE(x.Out(TmpKeysAscName).find("=twTO\r\n") != std::string::npos);
}

// No key follows to mark the end of the last one, and no trust packet closes it, so the copy has
// to stop exactly at the end of the file.
TEST(ExtractTaggedKeys, LastKeyRunsToTheEndOfTheKeyring) {
  KeyPackets a = SimpleKey("first");
  KeySpec k;
  Bytes key = PublicKey(k), uid = UserIdPacket("last"), sig = Signature();
  Extraction x(a.ring + key + uid + TrustPacket(1) + sig);
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 2, x.setup), 1);
  EXPECT_TRUE(x.Out(TmpKeysPgpName) == key + uid + sig);
}

TEST(ExtractTaggedKeys, LargePacketBodyIsCopiedExactly) {
  KeySpec k;
  Bytes key = PublicKey(k), uid = UserIdPacket("big"), big = Packet(Sig, RandomBytes(5000), 1);
  Extraction x(key + uid + big + SimpleKey("next").ring);
  EXPECT_EQ(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 1, x.setup), 1);
  Bytes out = x.Out(TmpKeysPgpName);
  // Length type 1 makes the signature's header 3 bytes: the CTB and a two-byte length.
  EXPECT_EQ(out.size(), key.size() + uid.size() + 3 + 5000);
  EXPECT_TRUE(out == key + uid + big);
}

TEST(ExtractTaggedKeys, UnreadableOrChangedKeyringIsAFatalError) {
  KeySpec k;
  Bytes key = PublicKey(k);
  // The list keeps what it learned from the whole file, while the shortened signature written next
  // still has a header that claims its full length.
  Extraction x(key + UserIdPacket("u") + Signature());
  // The keyring lost its tail since it was listed: the signature runs past the end.
  WriteFile(x.Ring(), key + UserIdPacket("u") + Signature().substr(0, 40));
  // Caught by hand and not with EXPECT_THROW, because the error number is checked too.
  try {
    ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 1, x.setup);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Number(), error::DiskRead);
  }
  // No half extract is left behind.
  EXPECT_FALSE(std::filesystem::exists(x.dir.File(TmpKeysPgpName)));
  EXPECT_FALSE(std::filesystem::exists(x.dir.File(TmpKeysAscName)));
  // Nor on a full disk: the binary extract cut short, or whole and its armor cut short.
  const Bytes whole = key + UserIdPacket("u") + Signature();
  // The ring is made whole and listed again, so that the failures below can come only from
  // writing.
  WriteFile(x.Ring(), whole);
  EXPECT_EQ(ReadKeyring(x.Ring(), x.list, "2.6.2"), 1);
  // The limit holds for each file by itself. At 0 and 10 bytes the binary extract is cut short. At
  // ten bytes more than the ring it fits, but its armor, longer by the base64 and the header
  // lines, does not; the finished binary then stays and only the armor is removed.
  for (const rlim_t room : {rlim_t{0}, rlim_t{10}, rlim_t{whole.size() + 10}}) {
    EXPECT_THROW(testutil::WithFileSizeLimit(
                     room, [&] { return ExtractTaggedKeys(x.list, x.tags, x.Ring(), 1, 1, x.setup); }),
                 RunTimeError)
        << room;
    if (room < whole.size()) {
      EXPECT_FALSE(std::filesystem::exists(x.dir.File(TmpKeysPgpName))) << room;
    } else {
      EXPECT_TRUE(x.Out(TmpKeysPgpName) == whole) << room;
    }
    EXPECT_FALSE(std::filesystem::exists(x.dir.File(TmpKeysAscName))) << room;
  }
  EXPECT_THROW(ExtractTaggedKeys(x.list, x.tags, x.dir.File("missing"), x.count, 1, x.setup),
               RunTimeError);
  // The ring is readable again here, so the error comes from creating the extract.
  x.setup.Directory = x.dir.File("no-such-directory");
  EXPECT_THROW(ExtractTaggedKeys(x.list, x.tags, x.Ring(), x.count, 1, x.setup), RunTimeError);
}

// The CTB's low two bits decide how the length is written, high byte first: 0 one byte, 1 two, 2
// four, and 3 none at all, so the 77 leaves no trace. For 0x89 the length 5000 is 0x1388 and gives
// 13 88.
TEST(WritePacketHeader, LengthBytesByTheCtb) {
  struct {
    uint8_t ctb;
    uint32_t length;
    Bytes bytes;
  } cases[] = {
      {0x88, 0xC8, "\x88\xC8"},
      {0x89, 0x1388, "\x89\x13\x88"},
      {0x8A, 0x01020304, "\x8A\x01\x02\x03\x04"},
      {0x8B, 77, "\x8B"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ByteWriter out;
    out.Create(dir.File("h"));
    WritePacketHeader(out, c.length, c.ctb);
    out.Close();
    EXPECT_EQ(ReadFile(dir.File("h")), c.bytes);
  }
}

TEST(CopyBytes, ExactlyTheCountFromThePosition) {
  TempDir dir;
  Bytes data = RandomBytes(10000);
  WriteFile(dir.File("in"), data);
  // The sizes lie on both sides of 2048, with nothing at one end and, at the other, 5000, which is
  // two times 2048 and 904 more. The reader must stop right behind the bytes copied, since a
  // caller goes on with the next packet from there.
  for (uint32_t n : {0u, 1u, 2047u, 2048u, 2049u, 5000u}) {
    ByteReader in;
    ASSERT_TRUE(in.Open(dir.File("in")));
    in.Seek(123);
    ByteWriter out;
    out.Create(dir.File("out"));
    CopyBytes(in, out, n);
    out.Close();
    EXPECT_EQ(in.Position(), 123 + n);
    EXPECT_TRUE(ReadFile(dir.File("out")) == data.substr(123, n)) << n;
  }
}

// The armored extract reads back with gpg1 to exactly key.pgp, and gpg1 finds in it the
// packets we copied.
TEST(ExtractKey, Gpg1ReadsTheArmoredExtract) {
  WX_REQUIRE_TOOL("gpg1");
  KeyPackets a = SimpleKey("Extracted <x@example.org>"), b = SimpleKey("Left alone");
  // The wanted key stands second in the ring, so a copy that started at the beginning of the file
  // would be noticed.
  Extraction x(b.ring + a.ring);
  std::string pubring = x.Ring();
  ASSERT_EQ(ExtractKey(x.list, a.userId, x.count, pubring, x.setup), 1);
  TempDir home;
  CommandResult r =
      RunCommand(GpgCommand(home) + "--dearmor < '" + x.dir.File(KeyAscName) + "' 2>/dev/null");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == x.Out(KeyPgpName));
  // gpg1 is given the armored file itself here, so it also has to accept the armor lines and the
  // packet order.
  auto keys = Gpg1Keys(x.dir.File(KeyAscName), home);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].userIds, std::vector<std::string>{a.userId});
}

}  // namespace
}  // namespace wx
