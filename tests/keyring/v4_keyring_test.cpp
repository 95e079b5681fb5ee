// OpenPGP version 4 keyrings as gpg1 writes them, made by gpg1 at test time, held against
// gpg1 and pgpdump: RSA with and without a subkey, DSA with an Elgamal subkey (revoked),
// an expired key with two user IDs, a photo ID, 1024 to 3072 bits, the secret ring, and a
// ring of PGP 2.x and version 4 keys mixed. Then the extracts, and damaged rings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "gpg_oracle.h"
#include "keyring/fingerprint.h"
#include "keyring/key_extract.h"
#include "keyring/keyring_reader.h"
#include "support/run_time_error.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

using namespace fixtures;

// Holds the keyring reader, the fingerprints and the key extracts against gpg1 and pgpdump on
// rings a script makes with gpg1, then against hand-built packets whose expected values stand
// beside them. The suite setup fills dir_, from which Pub(), Sec() and Home() form their paths, so
// nothing may use those before it has run. A test reads a ring into a KeyList, compares its
// entries, which count from 1, and clears the list at the end. An entry's Fingerprint is compared
// only after ComputeFingerprint has been called with the same ring. The V4KeyringReader tests at
// the end build their own rings and need none of the generated ones.
class Gpg1KeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string script = std::string(WX_SOURCE_DIR) + "/tools/keygen/make_gpg1_keyrings.sh";
    // The directory's name carries a hash of the script's text, so an edited script gets a
    // directory of its own and rings made by the former text are not taken for current ones.
    dir_ = std::string(WX_BINARY_DIR) + "/gpg1-keyrings-" +
           std::to_string(std::hash<std::string>{}(ReadFile(script)));
    // The final name appears only through the rename below, after the script has succeeded, so
    // finding the secret ring there means the whole set is complete.
    if (std::filesystem::exists(dir_ + "/secring.gpg")) return;
    // Tests run in parallel processes: each makes its own and the first rename wins.
    const std::string staged = dir_ + ".staged-" + std::to_string(getpid());
    std::filesystem::create_directories(staged);
    // A failed script is not reported here: the final directory stays absent, and SetUp turns that
    // into a failure of each test.
    if (RunCommand("bash '" + script + "' '" + staged + "' >/dev/null 2>&1").status != 0) return;
    std::error_code ec;
    // A directory cannot be renamed onto one that has files in it, so a process that comes second
    // gets an error code instead of an exception, drops its own copy and uses the winner's rings.
    std::filesystem::rename(staged, dir_, ec);
    if (ec) std::filesystem::remove_all(staged, ec);
  }
  void SetUp() override {
    WX_REQUIRE_TOOL("gpg1");
    ASSERT_TRUE(std::filesystem::exists(Sec())) << "make_gpg1_keyrings.sh failed";
  }
  static std::string Pub() { return dir_ + "/pubring.gpg"; }
  static std::string Sec() { return dir_ + "/secring.gpg"; }
  static std::string Home() { return dir_ + "/home"; }

  // gpg1's key listing of a ring: key ID (16 digits) to algorithm number.
  static std::map<std::string, int> Algorithms(const std::string& ring) {
    // A new, empty home together with --no-default-keyring keeps keys of other rings out of the
    // listing.
    TempDir home;
    std::map<std::string, int> out;
    std::istringstream in(RunCommand(GpgCommand(home) +
                                     "--no-default-keyring --with-colons --keyring '" + ring +
                                     "' --list-keys 2>/dev/null")
                              .out);
    for (std::string line; std::getline(in, line);) {
      const auto f = SplitColons(line);
      // Counted from 0, field 3 is the algorithm and field 4 the key ID, hence the demand for more
      // than four fields. Taking "pub" records alone leaves subkeys out of the map.
      if (f.size() > 4 && f[0] == "pub") out[f[4]] = std::stoi(f[3]);
    }
    return out;
  }

  static std::string dir_;
};
std::string Gpg1KeyringTest::dir_;

// What pgpdump says of each primary key of a version 4 ring, in file order: creation
// time, size of the first key number, user IDs (not photo IDs).
std::vector<OracleKey> PgpdumpV4Keys(const std::string& ring) {
  // The dump is read line by line with one piece of state: whether the current packet is a primary
  // key. Values go to the last key begun, so a user ID in a later packet still reaches its owner.
  std::vector<OracleKey> keys;
  std::istringstream in(RunCommand("pgpdump -u '" + ring + "' 2>/dev/null").out);
  bool inKey = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Old:") || line.starts_with("New:")) {
      // Each packet heading sets this anew. A subkey has creation time and size lines too; with
      // inKey false they cannot overwrite those of the primary key before it.
      inKey = line.find("Public Key Packet(tag 6)") != std::string::npos ||
              line.find("Secret Key Packet(tag 5)") != std::string::npos;
      if (inKey) keys.emplace_back();
    } else if (keys.empty()) {
      continue;
    } else if (auto at = line.find("key creation time - "); inKey && at != std::string::npos) {
      // The text searched for is 20 characters long, so the date starts right after it. The dump
      // is asked for in UTC with -u and timegm takes the fields as UTC, so the machine's time zone
      // does not matter.
      std::tm tm{};
      strptime(line.c_str() + at + 20, "%a %b %d %H:%M:%S UTC %Y", &tm);
      keys.back().created = static_cast<uint32_t>(timegm(&tm));
    } else if (auto b = line.find(" bits)"); inKey && b != std::string::npos && !keys.back().bits) {
      // Only the first size is kept, as bits is no longer zero afterwards. For a 2048-bit RSA key
      // the modulus gives 2048 and the exponent's smaller size, which follows, is passed over.
      keys.back().bits = std::stoi(line.substr(line.find('(') + 1));
    } else if (line.starts_with("\tUser ID - ")) {
      keys.back().userIds.push_back(line.substr(11));
    }
  }
  return keys;
}

TEST_F(Gpg1KeyringTest, ReaderAndFingerprintsAgreeWithGpg1AndPgpdump) {
  WX_REQUIRE_TOOL("pgpdump");
  ExpectAgreementWithGpg1(Pub());
  ExpectAgreementWithGpg1(Sec(), true);
  // The public ring's algorithms serve for both rings: a secret key is looked up under the same
  // key ID as its public half.
  const auto algorithms = Algorithms(Pub());
  for (const std::string& ring : {Pub(), Sec()}) {
    SCOPED_TRACE(ring);
    const auto dumped = PgpdumpV4Keys(ring);
    KeyList list;
    uint16_t count = ReadKeyring(ring, list, "2.6.2");
    ASSERT_EQ(count, 4);  // four primary keys: subkeys are not listed
    // This has to hold before the loop, which indexes dumped from 0 beside a list that counts from
    // 1.
    ASSERT_EQ(dumped.size(), count);
    for (uint16_t i = 1; i <= count; ++i) {
      const KeyEntry& e = list[i];
      EXPECT_EQ(e.Version, 4);
      EXPECT_EQ(e.Created, dumped[i - 1].created);
      EXPECT_EQ(e.Bits, dumped[i - 1].bits);
      // The primary user ID is gpg 2's choice: "Second Name", signed after "Old Expired".
      const auto& uids = dumped[i - 1].userIds;
      EXPECT_NE(std::find(uids.begin(), uids.end(), e.UserId), uids.end()) << e.UserId;
      // ExtraCount leaves out the user ID chosen as UserId, so a key with two user IDs has an
      // ExtraCount of 1.
      EXPECT_EQ(e.ExtraCount + 1u, dumped[i - 1].userIds.size());  // the photo ID is none
      // gpg1 lists 16 digits where HexLong gives 8, so the first 8 are cut off before comparing.
      // The flag also catches a key ID that gpg1 does not list at all.
      bool found = false;
      for (const auto& [id, alg] : algorithms)
        if (id.substr(8) == HexLong(e.KeyId)) found = (e.Algorithm == alg);
      EXPECT_TRUE(found) << HexLong(e.KeyId);
    }
    // The positions rest on the order in which the script makes its keys; a change of that order
    // has to be followed here.
    EXPECT_EQ(list[3].Algorithm, 17);  // DSA
    EXPECT_EQ(list[2].Bits, 3072);
    ClearKeyList(list, count);
  }
}

TEST_F(Gpg1KeyringTest, FingerprintTextIsGpg1s) {
  KeyList list;
  uint16_t count = ReadKeyring(Pub(), list, "2.6.2");
  ASSERT_EQ(count, 4);
  for (uint16_t i = 1; i <= count; ++i) {
    KeyEntry& e = list[i];
    ComputeFingerprint(Pub(), e);
    const std::string listing =
        RunCommand("gpg1 --homedir '" + Home() + "' --batch --fingerprint 0x" + HexLong(e.KeyId) +
                   " 2>/dev/null")
            .out;
    const auto at = listing.find("Key fingerprint = ");
    ASSERT_NE(at, std::string::npos);
    // The label is 18 characters long. The 50 after it are 40 digits in ten groups of four, nine
    // blanks between the groups and one more in the middle; the entry puts a further blank in
    // front, 51 in all.
    EXPECT_EQ(e.Fingerprint, " " + listing.substr(at + 18, 50)) << i;
    // A version 4 key ID is the end of the fingerprint, so the last two groups must spell it: ten
    // characters, counting the blank before each group.
    EXPECT_EQ(e.Fingerprint.substr(e.Fingerprint.size() - 10),
              " " + HexLong(e.KeyId).substr(0, 4) + " " + HexLong(e.KeyId).substr(4));
  }
  ClearKeyList(list, count);
}

TEST_F(Gpg1KeyringTest, MixedRingOfPgp2AndVersion4Keys) {
  TempDir dir;
  KeySpec a, b;
  a.bits = 1024;
  b.bits = 768;
  const Bytes v3a = PublicKey(a) + TrustPacket(5) + UserIdPacket("Old Style <o@example.org>") +
                    TrustPacket(3) + Signature();
  const Bytes v3b = PublicKey(b) + TrustPacket(0x86) + UserIdPacket("Older <p@example.org>");
  const std::string mixed = dir.File("pubring.pgp");
  // The gpg1 ring lies between the two older keys, so one pass has to change from version 3 to 4
  // and back.
  WriteFile(mixed, v3a + ReadFile(Pub()) + v3b);
  ExpectAgreementWithGpg1(mixed);
  KeyList list;
  uint16_t count = ReadKeyring(mixed, list, "2.6.2");
  ASSERT_EQ(count, 6);
  EXPECT_EQ(list[1].Version, 3);
  EXPECT_EQ(list[1].Trust, 5);
  EXPECT_EQ(list[6].Version, 3);
  EXPECT_EQ(list[6].Trust, 0x86);
  for (uint16_t i = 1; i <= count; ++i) {
    ComputeFingerprint(mixed, list[i]);
    // The two fingerprint layouts differ in length, so the size alone shows that each key got the
    // form of its own version.
    EXPECT_EQ(list[i].Fingerprint.size(), list[i].Version == 4 ? 51u : 49u) << i;
  }
  ClearKeyList(list, count);
}

// Each key's extract holds what gpg1 exports for it (its packets but the trust ones),
// its armor dearmors to those bytes, and it imports into an empty keyring.
TEST_F(Gpg1KeyringTest, ExtractsAreTheKeysPacketsAndImport) {
  TempDir out;
  KeyList list;
  KeyTags tags;
  uint16_t count = ReadKeyring(Pub(), list, "2.6.2");
  ASSERT_EQ(count, 4);
  ExtractSetup setup{out.Path().string(), "2.6.3i", out.Path().string()};
  for (uint16_t i = 1; i <= count; ++i) {
    SCOPED_TRACE(list[i].UserId);
    ComputeFingerprint(Pub(), list[i]);
    // No key is tagged, so the extract is of the one key at position i, and the result is 1. Each
    // pass uses the same output names, so the files must be read before the next one.
    ASSERT_EQ(ExtractTaggedKeys(list, tags, Pub(), count, i, setup), 1);
    const Bytes binary = ReadFile(out.File(TmpKeysPgpName));
    const Bytes exported = RunCommand("gpg1 --homedir '" + Home() + "' --batch --export 0x" +
                                      HexLong(list[i].KeyId) + " 2>/dev/null")
                               .out;
    // Comparing inside EXPECT_TRUE makes a failure print the two sizes rather than the binary
    // data.
    EXPECT_TRUE(binary == exported) << binary.size() << " " << exported.size();
    const Bytes dearmored =
        RunCommand("gpg1 --batch --no-options --homedir '" + out.Path().string() +
                   "' --dearmor < '" + out.File(TmpKeysAscName) + "' 2>/dev/null")
            .out;
    EXPECT_TRUE(dearmored == binary);
    // A new home for each key means that what is listed afterwards can only have come from this
    // import.
    TempDir home;
    ASSERT_EQ(
        RunCommand(GpgCommand(home) + "--import '" + out.File(TmpKeysAscName) + "' >/dev/null 2>&1")
            .status,
        0);
    const std::string listed =
        RunCommand(GpgCommand(home) + "--with-colons --fingerprint 2>/dev/null").out;
    // In a colon listing the fingerprint is the tenth field, hence nine colons after "fpr".
    EXPECT_NE(listed.find("fpr:::::::::" + Compact(list[i].Fingerprint) + ":"), std::string::npos);
    EXPECT_NE(listed.find(list[i].UserId), std::string::npos);
  }
  ClearKeyList(list, count);
}

// A ring cut at every length, and one with a bit flipped in every byte: no crash and no
// hang; what is listed is either the key that is there or a key that is consistent in
// itself (its key ID is its fingerprint's), never a key ID belonging to other bytes.
TEST_F(Gpg1KeyringTest, TruncatedAndBitFlippedRings) {
  const Bytes ring = ReadFile(Pub());
  KeyList full;
  uint16_t fullCount = ReadKeyring(Pub(), full, "2.6.2");
  ASSERT_EQ(fullCount, 4);
  TempDir dir;
  const std::string damaged = dir.File("damaged.gpg");
  // With cut set, the bytes are a prefix of the good ring, so entry i must be key i of the full
  // list. Otherwise a bit was flipped, no original can be relied on, and an entry is only tested
  // against the damaged bytes themselves.
  auto check = [&](const Bytes& bytes, bool cut) {
    WriteFile(damaged, bytes);
    KeyList list;
    uint16_t count = 0;
    try {
      count = ReadKeyring(damaged, list, "2.6.2");
    } catch (const RunTimeError&) {
      // When the reader throws, count was never assigned; the list still holds the keys stored
      // before that point, and they are checked like any others.
      count = list.Count();  // a short read inside what has to be read ends the program
    }
    for (uint16_t i = 1; i <= count; ++i) {
      KeyEntry& e = list[i];
      if (cut) {
        ASSERT_LE(i, fullCount);
        EXPECT_EQ(e.KeyId, full[i].KeyId);
        EXPECT_EQ(e.Created, full[i].Created);
        EXPECT_EQ(e.Bits, full[i].Bits);
        // A cut key names the best of the user IDs it still holds.
        const KeyEntry& f = full[i];
        const auto* extras = f.ExtraUserIds.data();
        // The user ID is empty when the cut falls after the key but before its first whole user
        // ID. When the preferred one is cut off, one of the full key's extras may stand in its
        // place.
        EXPECT_TRUE(e.UserId.empty() || e.UserId == f.UserId ||
                    std::find(extras, extras + f.ExtraCount, e.UserId) != extras + f.ExtraCount)
            << e.UserId;
      } else if (e.Version == 4) {
        // The digest is taken from the damaged file at this entry, and the key ID derived from it
        // must be the one listed. PGP 2.x key IDs do not come from the fingerprint, so the test is
        // for version 4 alone.
        const auto digest = OpenPgpKeyFingerprint(damaged, e);
        ASSERT_TRUE(digest.has_value());
        OpenPgpKey key;
        key.Fingerprint = *digest;
        EXPECT_EQ(key.KeyId(), e.KeyId);
      }
    }
    ClearKeyList(list, list.Count());
  };
  // The cuts run from an empty file to one a single byte short.
  for (size_t n = 0; n < ring.size(); ++n) check(ring.substr(0, n), true);
  for (size_t n = 0; n < ring.size(); ++n) {
    Bytes flipped = ring;
    // The bit moves on with the position: byte 0 has bit 0 flipped, byte 9 bit 1. Any eight
    // neighbouring bytes thus cover all eight bits with one ring per byte.
    flipped[n] = static_cast<char>(flipped[n] ^ (1 << (n % 8)));
    check(flipped, false);
  }
  ClearKeyList(full, fullCount);
}

// Hand-built rings for what gpg1 does not write: every new-format length form, partial
// lengths, later versions, unknown algorithms, a subkey with no primary key.
TEST(V4KeyringReader, HeadersVersionsAndAlgorithms) {
  TempDir dir;
  const Bytes rsa = V4RsaBody(2048, 1700000000), small = V4RsaBody(1024, 1600000000);
  // The first number's size is what the reader should report as Bits, here 1024, not that of the
  // three after it.
  const Bytes dsa = V4Body(17, 1500000000, Mpi(1024) + Mpi(160) + Mpi(1023) + Mpi(1022));
  const Bytes odd = V4Body(99, 1400000000, RandomBytes(40));
  const Bytes uid = UserIdPacket("After <a@x>");
  struct Expect {
    std::string uid;
    uint16_t bits;
    uint32_t created;
    uint8_t algorithm;
    // The exact bytes the key ID is hashed from, without packet header, user ID or secret part.
    Bytes publicPart;
  };
  // A rejected key is mostly followed by a good one named "After", which shows both that reading
  // resumes at the right packet and that the rejected key's user ID was not given to another. The
  // 2048-bit RSA body is 269 bytes: its two-byte length is 192 and 77, and in partial form it is
  // eight pieces of 32 and a rest of 13. Cut to 200 bytes, it has 192 left for a first number that
  // claims 256.
  struct Case {
    std::string name;
    Bytes ring;
    std::vector<Expect> keys;
  } cases[] = {
      {"five-byte lengths",
       NewPacket(6, rsa) + NewPacket(13, "Five <f@x>"),
       {{"Five <f@x>", 2048, 1700000000, 1, rsa}}},
      {"two-byte and one-byte lengths",
       NewPacket(6, rsa, NewLength::Two) + NewPacket(13, "Two", NewLength::One),
       {{"Two", 2048, 1700000000, 1, rsa}}},
      {"old-format header, DSA",
       V4PublicKey(dsa) + UserIdPacket("Dsa"),
       {{"Dsa", 1024, 1500000000, 17, dsa}}},
      {"a key in partial lengths is no key, nor are its user IDs",
       PartialPacket(6, rsa) + UserIdPacket("Lost") + V4PublicKey(small) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"a partial packet between key and user ID is passed over",
       V4PublicKey(small) + PartialPacket(60, RandomBytes(200), 6) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"a partial chain running past the end",
       V4PublicKey(small) + uid + PartialPacket(60, RandomBytes(300), 7).substr(0, 150),
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"version 5 is left out with its user IDs",
       NewPacket(6, V4Body(1, 1700000000, Mpi(2048) + Mpi(17), 5)) + UserIdPacket("Five") +
           V4PublicKey(small) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"an unknown algorithm: its number, no size, the whole body hashed",
       V4PublicKey(odd) + UserIdPacket("Odd"),
       {{"Odd", 0, 1400000000, 99, odd}}},
      {"an unknown algorithm's secret key cannot be told apart: left out",
       Packet(SecKey, odd) + UserIdPacket("Odd") + V4PublicKey(small) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"an unknown algorithm's key cut by the end of the file: left out",
       V4PublicKey(small) + uid + V4PublicKey(odd).substr(0, 20),
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"an unknown algorithm's key longer than what is read of a body: left out",
       V4PublicKey(V4Body(99, 1400000000, RandomBytes(70000))) + UserIdPacket("Huge") +
           V4PublicKey(small) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"a subkey before any primary key belongs to nobody",
       Packet(14, rsa) + UserIdPacket("Nobody") + V4PublicKey(small) + uid + Packet(14, rsa),
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"numbers longer than their packet",
       NewPacket(6, rsa.substr(0, 200)) + UserIdPacket("Short") + V4PublicKey(small) + uid,
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"a key packet longer than the file",
       V4PublicKey(small) + uid + NewPacket(6, rsa).substr(0, 100),
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
      {"a photo ID and a user ID after it",
       V4PublicKey(small) + uid + NewPacket(17, RandomBytes(300), NewLength::Two) +
           UserIdPacket("Second"),
       {{"After <a@x>", 1024, 1600000000, 1, small}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("ring.gpg");
    WriteFile(file, c.ring);
    KeyList list;
    uint16_t count = 99;
    ASSERT_NO_THROW(count = ReadKeyring(file, list, "2.6.2"));
    ASSERT_EQ(count, c.keys.size());
    for (uint16_t i = 1; i <= count; ++i) {
      const Expect& want = c.keys[i - 1];
      KeyEntry& e = list[i];
      EXPECT_EQ(e.UserId, want.uid);
      EXPECT_EQ(e.Bits, want.bits);
      EXPECT_EQ(e.Created, want.created);
      EXPECT_EQ(e.Algorithm, want.algorithm);
      EXPECT_EQ(e.Version, 4);
      // The expected key ID comes from the sha1sum program, so an error in the reader's own
      // hashing cannot hide. The check two lines below then ties ComputeFingerprint to the same
      // ID: digits 33 to 40 of the 40.
      EXPECT_EQ(HexLong(e.KeyId), Sha1KeyId(want.publicPart, dir));
      ComputeFingerprint(file, e);
      EXPECT_EQ(Compact(e.Fingerprint).substr(32), HexLong(e.KeyId));
    }
    ClearKeyList(list, count);
  }
}

// Only a trust packet right after a version 4 key is its trust: later ones cache the
// checks of signatures.
TEST(V4KeyringReader, TrustOnlyRightAfterTheKey) {
  TempDir dir;
  const Bytes sig =
      Packet(Sig, Bytes("\x04\x13\x01\x08\x00\x00\x00\x00", 8) + RandomBytes(2) + Mpi(1024));
  const Bytes key = V4PublicKey(V4RsaBody(1024));
  // In the first ring the 5 stands right after the key and counts, while the 0x86 after the user
  // ID does not. With a user ID or a signature in between, the trust stays 0. A secret key gets 7
  // whatever a later trust packet says.
  struct Case {
    Bytes ring;
    uint8_t trust;
  } cases[] = {
      {key + TrustPacket(5) + UserIdPacket("A") + TrustPacket(0x86), 5},
      {key + UserIdPacket("A") + sig + TrustPacket(0x86), 0},
      {key + sig + TrustPacket(0x86), 0},
      {Packet(SecKey, V4RsaBody(1024) + RandomBytes(20)) + UserIdPacket("A") + TrustPacket(1), 7},
  };
  for (const Case& c : cases) {
    WriteFile(dir.File("ring.gpg"), c.ring);
    KeyList list;
    uint16_t count = ReadKeyring(dir.File("ring.gpg"), list, "2.6.2");
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[1].Trust, c.trust);
    ClearKeyList(list, count);
  }
}

TEST(V4KeyringReader, FiveThousandKeysAreListedWhole) {
  TempDir dir;
  Bytes ring;
  // The creation time grows with the number, so each key body differs and key n can be told by its
  // time as well as its name: the last has 1600000000 + 5000.
  for (int i = 1; i <= 5000; ++i)
    ring += V4PublicKey(V4RsaBody(2048, 1600000000 + static_cast<uint32_t>(i))) +
            UserIdPacket("Key " + std::to_string(i)) + TrustPacket(0);
  WriteFile(dir.File("pubring.gpg"), ring);
  auto list = std::make_unique<KeyList>();
  uint16_t count = ReadKeyring(dir.File("pubring.gpg"), *list, "2.6.2");
  ASSERT_EQ(count, 5000);
  EXPECT_TRUE(list->Notice().empty());
  // The last entry is the telling one: a key dropped or listed twice on the way would shift what
  // stands at position 5000.
  EXPECT_EQ((*list)[5000].UserId, "Key 5000");
  EXPECT_EQ((*list)[5000].Created, 1600005000u);
  ClearKeyList(*list, count);
}

}  // namespace
}  // namespace wx
