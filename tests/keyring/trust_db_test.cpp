// Owner trust and validity of a GnuPG 2 home, read from its trustdb.gpg, against what gpg
// lists for the same keys: one's own key (ultimate), a key certified by it (full) whose
// owner is trusted marginally, one trusted never, one neither certified nor trusted. The
// details show them in both viewers; a damaged database gives nothing, never a crash.
#include "openpgp/trust_db.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "browser_fixture.h"
#include "gnupg_home.h"
#include "keyring/key_info.h"
#include "keyring/keyring_reader.h"

namespace wx {
namespace {

using namespace fixtures;

class TrustDbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(HaveTool("gpg")) << "gpg is missing: run scripts/deps.sh";
    home_ = std::make_unique<GnupgHome>();
    GnupgHome other;
    const std::string own = home_->MakeKey("Own Key <own@example.org>", "future-default");
    for (const char* name : {"Certified Marginal <cm@example.org>",
                             "Never Trusted <nt@example.org>", "Stranger <st@example.org>"})
      other.MakeKey(name, "future-default");
    other.Gpg("--export > '" + other.File("keys.gpg") + "'");
    home_->Gpg("--import '" + other.File("keys.gpg") + "'");
    const std::string certified = home_->Fingerprint("Certified Marginal <cm@example.org>");
    const std::string never = home_->Fingerprint("Never Trusted <nt@example.org>");
    home_->Gpg("--yes --quick-lsign-key " + certified);
    WriteFile(home_->File("ownertrust.txt"), certified + ":4:\n" + never + ":3:\n");
    home_->Gpg("--import-ownertrust '" + home_->File("ownertrust.txt") + "'");
    home_->Gpg("--check-trustdb");
    (void)own;
  }
  static void TearDownTestSuite() { home_.reset(); }
  static std::unique_ptr<GnupgHome> home_;
};
std::unique_ptr<GnupgHome> TrustDbTest::home_;

TEST_F(TrustDbTest, AsGpgListsThem) {
  // gpg's letters for validity (field 2) and owner trust (field 9).
  const std::map<char, uint8_t> validity = {{'u', 6}, {'f', 5}, {'m', 4}, {'n', 3},
                                            {'q', 2}, {'-', 0}, {'o', 0}, {'e', 1}};
  const std::map<char, uint8_t> ownerTrust = {{'u', 7}, {'f', 6}, {'m', 5}, {'n', 2}};
  std::map<std::string, std::pair<char, char>> gpg;  // key ID (8 digits) to the two letters
  std::istringstream in(home_->Gpg("--with-colons --fixed-list-mode --list-keys").out);
  for (std::string line; std::getline(in, line);) {
    auto f = SplitColons(line);
    f.resize(std::max<size_t>(f.size(), 10));
    if (f[0] == "pub")
      gpg[f[4].substr(8)] = {f[1].empty() ? '-' : f[1][0], f[8].empty() ? '-' : f[8][0]};
  }
  KeyList list;
  const KeyNumber count = ReadKeyring(home_->Keybox(), list, "2.6.2");
  ASSERT_EQ(count, 4u);
  std::map<std::string, std::string> words;
  for (KeyNumber n = 1; n <= count; ++n) {
    const KeyEntry& e = list[n];
    SCOPED_TRACE(e.UserId);
    const auto& [v, o] = gpg.at(HexLong(e.KeyId));
    EXPECT_EQ(e.Validity, validity.at(v));
    EXPECT_EQ(e.Trust, ownerTrust.count(o) ? ownerTrust.at(o) : 0);
    words[e.UserId] = TrustWord(e.Trust) + "/" + ValidityText(e, e.Created + 1);
  }
  EXPECT_EQ(words["Own Key <own@example.org>"], "ultimate/ultimate");
  EXPECT_EQ(words["Certified Marginal <cm@example.org>"], "marginal/full");
  EXPECT_EQ(words["Never Trusted <nt@example.org>"], "untrusted/unknown");
  EXPECT_EQ(words["Stranger <st@example.org>"], "undefined/unknown");
  ClearKeyList(list, count);

  // The secret keyring of the home (its own key) shows the same validity.
  const KeyNumber own = ReadKeyring(home_->Keybox(), list, "2.6.2", KeySelection::SecretInHome);
  ASSERT_EQ(own, 1u);
  EXPECT_EQ(list[1].Validity, trust::Ultimate);
  EXPECT_EQ(TrustWord(list[1].Trust), "ultimate");
  ClearKeyList(list, own);
}

// A database cut short, one of another kind, one whose chains loop or leave the file, a
// FIFO: what can be read is read, nothing else.
TEST_F(TrustDbTest, DamagedDatabases) {
  const Bytes db = ReadFile(home_->File("trustdb.gpg"));
  TempDir dir;
  TrustDb t;
  auto load = [&](const Bytes& bytes) {
    WriteFile(dir.File("trustdb.gpg"), bytes);
    return t.Load(dir.File("trustdb.gpg"));
  };
  ASSERT_TRUE(load(db));
  EXPECT_FALSE(t.Empty());
  EXPECT_FALSE(load(db.substr(0, 39)));
  Bytes other = db;
  other[1] = 'x';
  EXPECT_FALSE(load(other));
  Bytes looped = db;
  for (size_t at = 40; at + 40 <= looped.size(); at += 40)
    if (looped[at] == 13) {  // every validity record points at itself
      const uint32_t self = static_cast<uint32_t>(at / 40);
      for (int i = 0; i < 4; ++i) looped[at + 23 + i] = static_cast<char>(self >> (24 - 8 * i));
    } else if (looped[at] == 12) {  // and trust records past the end
      for (int i = 0; i < 4; ++i) looped[at + 26 + i] = static_cast<char>(0x7F);
    }
  EXPECT_TRUE(load(looped));
  EXPECT_TRUE(load(looped.substr(0, looped.size() - 7)));
  EXPECT_FALSE(t.Load(dir.File("missing.gpg")));
  ASSERT_EQ(mkfifo(dir.File("fifo.gpg").c_str(), 0600), 0);
  EXPECT_FALSE(t.Load(dir.File("fifo.gpg")));  // never waited on
}

}  // namespace
}  // namespace wx
