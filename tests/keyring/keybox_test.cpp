// GnuPG 2 keyboxes made by gpg 2 itself: every key of every curve gpg makes, RSA, a second
// user ID made primary, a revoked and an expired key, subkeys. What the reader lists is
// held against gpg --with-colons; the extract against an empty gpg home and sq; the
// secret keys against gpg --list-secret-keys. Then damaged keyboxes built from the real
// one.
#include "openpgp/keybox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>

#include "gnupg_home.h"
#include "keyring/fingerprint.h"
#include "keyring/key_extract.h"
#include "keyring/key_info.h"
#include "keyring/keyring_reader.h"
#include "openpgp/curves.h"
#include "support/pgp_environment.h"
#include "support/strings.h"

namespace wx {
namespace {

using namespace fixtures;

class KeyboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(HaveTool("gpg")) << "gpg is missing: run scripts/deps.sh";
    home_ = std::make_unique<GnupgHome>();
    GnupgHome& h = *home_;
    h.MakeKey("Eddie <ed@example.org>", "future-default");  // Ed25519 with a Cv25519 subkey
    const std::string p256 = h.MakeKey("Nist P256 <p256@example.org>", "nistp256");
    h.Gpg("--quick-add-key " + p256 + " nistp256 encr");     // an ECDH subkey
    for (const char* curve : {"nistp384", "nistp521", "brainpoolP256r1", "brainpoolP384r1",
                              "brainpoolP512r1", "secp256k1"})
      h.MakeKey(std::string("Curve ") + curve + " <c@example.org>", curve);
    const std::string rsa = h.MakeKey("Rsa First <r1@example.org>", "rsa3072");
    h.Gpg("--quick-add-uid " + rsa + " 'Rsa Second <r2@example.org>'");
    h.Gpg("--quick-set-primary-uid " + rsa + " 'Rsa Second <r2@example.org>'");
    h.MakeKey("Rsa Big <r4@example.org>", "rsa4096", "never");
    // Revoked with the certificate gpg stored for it (its first colon keeps it from being
    // imported by mistake).
    const std::string revoked = h.MakeKey("Revoked <rev@example.org>", "ed25519");
    Bytes cert = ReadFile(h.File("openpgp-revocs.d/" + revoked + ".rev"));
    const size_t colon = cert.find(":-----BEGIN");
    cert.erase(colon, 1);
    WriteFile(h.File("rev.asc"), cert);
    h.Gpg("--import '" + h.File("rev.asc") + "'");
    // Made in 2020 to expire a day later.
    h.MakeKey("Expired <exp@example.org>", "ed25519", "1d", "--faked-system-time 20200101T000000!");
    // A public key whose secret part is gone from the home.
    const std::string gone = h.MakeKey("Public Only <pub@example.org>", "ed25519");
    h.Gpg("--yes --delete-secret-keys " + gone);
  }
  static void TearDownTestSuite() { home_.reset(); }

  static GnupgHome& Home() { return *home_; }
  static std::vector<ColonKey> Listed(const std::string& what = "--list-keys") {
    return ColonKeys(Home().Gpg("--with-colons --fixed-list-mode " + what).out);
  }

  static std::unique_ptr<GnupgHome> home_;
};

std::unique_ptr<GnupgHome> KeyboxTest::home_;

TEST_F(KeyboxTest, EveryKeyAsGpgListsIt) {
  const std::vector<ColonKey> gpg = Listed();
  ASSERT_EQ(gpg.size(), 13u);
  ASSERT_TRUE(IsKeyboxFile(Home().Keybox()));
  KeyList list;
  const KeyNumber count = ReadKeyring(Home().Keybox(), list, "2.6.2");
  ASSERT_EQ(count, gpg.size());
  EXPECT_TRUE(list.Notice().empty());
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  for (KeyNumber i = 1; i <= count; ++i) {
    const ColonKey& want = gpg[i - 1];
    KeyEntry& got = list[i];
    SCOPED_TRACE(want.userIds.front());
    EXPECT_EQ(got.Version, 4);
    EXPECT_FALSE(got.IsSecret);
    EXPECT_EQ(HexLong(got.KeyId), want.keyId.substr(8));
    EXPECT_EQ(got.Bits, want.length);
    EXPECT_EQ(got.Algorithm, want.algorithm);
    EXPECT_EQ(got.Created, want.created);
    EXPECT_EQ(got.Expires, want.expires);
    EXPECT_EQ(got.Revoked, want.validity == "r");
    EXPECT_EQ(got.Expires != 0 && got.Expires <= now, want.validity == "e");
    ASSERT_FALSE(want.userIds.empty());
    EXPECT_EQ(got.UserId, want.userIds[0]);
    ASSERT_EQ(got.ExtraCount + 1u, want.userIds.size());
    for (uint8_t j = 0; j < got.ExtraCount; ++j) EXPECT_EQ(got.ExtraUserIds[j], want.userIds[j + 1]);
    if (!want.curve.empty()) {
      EXPECT_EQ(CurveName(got.Curve), DetailsCurveName(want.curve));
      EXPECT_EQ(KeySizeText(got), std::to_string(want.length) + " bits, " + DetailsCurveName(want.curve));
    } else {
      EXPECT_EQ(KeySizeText(got), std::to_string(want.length) + " bits, RSA");
    }
    ComputeFingerprint(Home().Keybox(), got);
    EXPECT_EQ(Compact(got.Fingerprint), want.fingerprint);
  }
  // The details tell a dead key for what it is.
  EXPECT_EQ(KeyStatusText(list[11], now), " Status:      REVOKED");
  EXPECT_EQ(KeyStatusText(list[12], now), " Status:      EXPIRED on 2020/01/02");
  EXPECT_EQ(KeyStatusText(list[10], now), "");  // made to last
  ClearKeyList(list, count);
}

TEST_F(KeyboxTest, SecretKeysAreThoseTheHomeHolds) {
  const std::vector<ColonKey> gpg = Listed("--list-secret-keys");
  ASSERT_EQ(gpg.size(), 12u);  // all but the one whose secret part was deleted
  KeyList list;
  const KeyNumber count = ReadKeyring(Home().Keybox(), list, "2.6.2", KeySelection::SecretInHome);
  ASSERT_EQ(count, gpg.size());
  for (KeyNumber i = 1; i <= count; ++i) {
    EXPECT_EQ(HexLong(list[i].KeyId), gpg[i - 1].keyId.substr(8));
    EXPECT_TRUE(list[i].IsSecret);
    EXPECT_EQ(list[i].Trust, 7);
  }
  ClearKeyList(list, count);

  // One entry of the public listing at a time, as encrypting to oneself asks.
  const KeyNumber all = ReadKeyring(Home().Keybox(), list, "2.6.2");
  for (KeyNumber i = 1; i <= all; ++i)
    EXPECT_EQ(HasSecretInHome(Home().Keybox(), list[i]), list[i].UserId != "Public Only <pub@example.org>")
        << list[i].UserId;
  ClearKeyList(list, all);

  // The secret keyring of a home whose public ring is its keybox is that keybox.
  PgpEnvironment env;
  env.PgpDir = Home().Home();
  env.PubringPath = Home().Keybox();
  EXPECT_EQ(SecretKeyring(env), Home().Keybox());
}

TEST_F(KeyboxTest, ExtractImportsWholeIntoAnEmptyHome) {
  KeyList list;
  KeyTags tags;
  const KeyNumber count = ReadKeyring(Home().Keybox(), list, "2.6.2");
  tags.SetAll();
  TempDir out;
  const ExtractSetup setup{out.Path().string(), "2.6.2", out.Path().string()};
  EXPECT_EQ(ExtractTaggedKeys(list, tags, Home().Keybox(), count, 1, setup), count);
  GnupgHome fresh;
  fresh.Gpg("--import '" + out.File(TmpKeysAscName) + "'");
  const std::vector<ColonKey> before = Listed(), after =
      ColonKeys(fresh.Gpg("--with-colons --fixed-list-mode --list-keys").out);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].userIds.front());
    EXPECT_EQ(after[i].fingerprint, before[i].fingerprint);
    EXPECT_EQ(after[i].userIds, before[i].userIds);
    EXPECT_EQ(after[i].subkeyPrints, before[i].subkeyPrints);
    EXPECT_EQ(after[i].expires, before[i].expires);
    EXPECT_EQ(after[i].validity == "r", before[i].validity == "r");
  }
  // sq reads the same certificates from the binary extract.
  if (HaveTool("sq")) {
    const std::string inspected = RunCommand("sq inspect '" + out.File(TmpKeysPgpName) + "' 2>/dev/null").out;
    for (const ColonKey& k : before)
      EXPECT_NE(inspected.find("Fingerprint: " + k.fingerprint), std::string::npos) << k.fingerprint;
  }
  ClearKeyList(list, count);
}

// The blobs of the real keybox, the header blob first.
std::vector<Bytes> Blobs(const Bytes& kbx) {
  std::vector<Bytes> blobs;
  for (size_t pos = 0; pos + 4 <= kbx.size();) {
    const size_t n = static_cast<uint8_t>(kbx[pos]) << 24 | static_cast<uint8_t>(kbx[pos + 1]) << 16 |
                     static_cast<uint8_t>(kbx[pos + 2]) << 8 | static_cast<uint8_t>(kbx[pos + 3]);
    blobs.push_back(kbx.substr(pos, n));
    pos += n;
  }
  return blobs;
}

Bytes Join(const std::vector<Bytes>& blobs) {
  Bytes out;
  for (const Bytes& b : blobs) out += b;
  return out;
}

// A blob of the given type holding payload, its offset and length fields pointing at it.
Bytes Blob(uint8_t type, const Bytes& payload, uint32_t offset = 16, int64_t length = -1) {
  Bytes b = BE32(static_cast<uint32_t>(16 + payload.size())) + Bytes{static_cast<char>(type), 1, 0, 0} +
            BE32(offset) + BE32(length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length));
  return b + payload;
}

struct DamageCase {
  const char* name;
  std::function<Bytes(std::vector<Bytes>)> make;
  std::vector<std::string> userIds;  // what is listed, in order
  std::string notice;                // the list's notice ("" none)
};

TEST_F(KeyboxTest, DamagedKeyboxesListTheirGoodKeys) {
  const std::vector<Bytes> real = Blobs(ReadFile(Home().Keybox()));
  ASSERT_EQ(real.size(), 14u);
  KeyList probe;
  const KeyNumber all = ReadKeyring(Home().Keybox(), probe, "2.6.2");
  std::vector<std::string> uids;
  for (KeyNumber i = 1; i <= all; ++i) uids.push_back(probe[i].UserId);
  ClearKeyList(probe, all);
  auto first = [&](size_t n) { return std::vector<std::string>(uids.begin(), uids.begin() + n); };
  auto without = [&](size_t k) {
    std::vector<std::string> v = uids;
    v.erase(v.begin() + static_cast<long>(k));
    return v;
  };
  const std::string damaged = "The keybox is damaged: only the keys before the damage are listed";
  const std::vector<DamageCase> cases = {
      {"an X.509 blob and an empty one are passed over",
       [](std::vector<Bytes> b) {
         b.insert(b.begin() + 2, Blob(3, Bytes(300, '\x30')));
         b.insert(b.begin() + 5, Blob(0, ""));
         return Join(b);
       },
       uids, ""},
      {"a blob of an unknown type is passed over",
       [](std::vector<Bytes> b) {
         b.insert(b.begin() + 1, Blob(9, Bytes(40, '\x99')));
         return Join(b);
       },
       uids, ""},
      {"a blob longer than the file ends the reading",
       [](std::vector<Bytes> b) {
         b[4].replace(0, 4, BE32(1u << 30));
         return Join(b);
       },
       first(3), damaged},
      {"a blob length too small for its fields ends the reading",
       [](std::vector<Bytes> b) {
         b[2].replace(0, 4, BE32(3));
         return Join(b);
       },
       first(1), damaged},
      {"a keyblock that runs past its blob is skipped",
       [](std::vector<Bytes> b) {
         b[3].replace(12, 4, BE32(static_cast<uint32_t>(b[3].size())));
         return Join(b);
       },
       without(2), ""},
      {"a keyblock cut inside its key packet lists nothing of it",
       [](std::vector<Bytes> b) {
         b[1].replace(12, 4, BE32(20));
         return Join(b);
       },
       without(0), ""},
      {"a truncated file lists the keys before the cut",
       [](std::vector<Bytes> b) {
         Bytes all = Join(b);
         return all.substr(0, all.size() - b.back().size() / 2);
       },
       first(12), damaged},
      {"a header blob alone", [](std::vector<Bytes> b) { return b[0]; }, {}, ""},
      {"nothing readable after the header",
       [](std::vector<Bytes> b) { return b[0] + Bytes("\0\0\0\x02", 4); },
       {}, "The keybox is damaged and holds no key that can be read"},
  };
  TempDir dir;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("pubring.kbx");
    WriteFile(file, c.make(real));
    KeyList list;
    const KeyNumber count = ReadKeyring(file, list, "2.6.2");
    std::vector<std::string> got;
    for (KeyNumber i = 1; i <= count; ++i) {
      got.push_back(list[i].UserId);
      // Every listed key still gives its fingerprint and extracts within its own blob.
      ComputeFingerprint(file, list[i]);
      EXPECT_FALSE(list[i].Fingerprint.empty());
      EXPECT_LE(list[i].BlockEnd, static_cast<int64_t>(ReadFile(file).size()));
    }
    EXPECT_EQ(got, c.userIds);
    EXPECT_EQ(list.Notice(), c.notice);
    ClearKeyList(list, count);
  }
}

// A keybox is told by its content, not by its name; a keyring named .kbx is a keyring.
TEST_F(KeyboxTest, ToldByContent) {
  TempDir dir;
  WriteFile(dir.File("keys.pgp"), ReadFile(Home().Keybox()));
  EXPECT_TRUE(IsKeyboxFile(dir.File("keys.pgp")));
  KeyList list;
  EXPECT_EQ(ReadKeyring(dir.File("keys.pgp"), list, "2.6.2"), 13u);
  ClearKeyList(list, 13);
  KeySpec k;
  WriteFile(dir.File("pubring.kbx"), PublicKey(k) + UserIdPacket("Old"));
  EXPECT_FALSE(IsKeyboxFile(dir.File("pubring.kbx")));
  EXPECT_EQ(ReadKeyring(dir.File("pubring.kbx"), list, "2.6.2"), 1u);
  ClearKeyList(list, 1);
  // A header blob whose length is too short for its own magic is no keybox, for either
  // program (both ask IsKeyboxFile); nor is a FIFO.
  Bytes shortHeader = ReadFile(Home().Keybox());
  shortHeader[3] = 8;
  WriteFile(dir.File("short.kbx"), shortHeader);
  EXPECT_FALSE(IsKeyboxFile(dir.File("short.kbx")));
  ASSERT_EQ(mkfifo(dir.File("fifo.kbx").c_str(), 0600), 0);
  EXPECT_FALSE(IsKeyboxFile(dir.File("fifo.kbx")));
}

}  // namespace
}  // namespace wx
