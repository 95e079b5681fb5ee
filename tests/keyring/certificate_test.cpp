// Keys made here by gpg and then changed by it the ways keys change in use: a user ID
// revoked (one beside the primary, and the primary one itself), the primary flag moved to
// another user ID, the expiry extended by a newer self-signature, a subkey revoked, a
// subkey expired, no encryption subkey. The reader's judgement of each (gpg_judgement.h)
// is held against gpg's listing of the same keybox at one date, and what the list and
// the recipient check say of each is named.
#include <gtest/gtest.h>

#include "gpg_judgement.h"
#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"

namespace wx {
namespace {

using namespace fixtures;

constexpr uint32_t TestNow = 1780272000;  // 2026-06-01 00:00:00 UTC
const std::string At2020 = "--faked-system-time 20200101T000000! ";
const std::string At2021 = "--faked-system-time 20210101T000000! ";
const std::string AtNow = "--faked-system-time 20260601T000000! ";

class CertificateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(HaveTool("gpg")) << "gpg is missing: run scripts/deps.sh";
    home_ = std::make_unique<GnupgHome>();
    GnupgHome& h = *home_;
    // Every key is made and changed before the test's date, each change a day after the
    // last, so that "the newest" is never a tie.
    const auto later = [](int s) {
      return "--faked-system-time 2025010" + std::to_string(s) + "T000000! ";
    };
    const std::string a =
        h.MakeKey("Uid Revoked <one@example.org>", "future-default", "never", later(1));
    h.Gpg(later(2) + "--quick-add-uid " + a + " 'Uid Revoked Second <two@example.org>'");
    h.Gpg(later(3) + "--quick-revoke-uid " + a + " 'Uid Revoked Second <two@example.org>'");
    const std::string b =
        h.MakeKey("Primary Revoked <p1@example.org>", "future-default", "never", later(1));
    h.Gpg(later(2) + "--quick-add-uid " + b + " 'Primary Revoked Other <p2@example.org>'");
    h.Gpg(later(3) + "--quick-set-primary-uid " + b + " 'Primary Revoked <p1@example.org>'");
    h.Gpg(later(4) + "--quick-revoke-uid " + b + " 'Primary Revoked <p1@example.org>'");
    const std::string c =
        h.MakeKey("Flag First <f1@example.org>", "future-default", "never", later(1));
    h.Gpg(later(2) + "--quick-add-uid " + c + " 'Flag Second <f2@example.org>'");
    h.Gpg(later(3) + "--quick-add-uid " + c + " 'Flag Third <f3@example.org>'");
    h.Gpg(later(4) + "--quick-set-primary-uid " + c + " 'Flag Second <f2@example.org>'");
    // Made in 2020 to expire a year later; in 2021 a newer self-signature gives it till 2030.
    const std::string d = h.MakeKey("Expiry Extended <x@example.org>", "ed25519", "1y", At2020);
    h.Gpg(At2021 + "--quick-set-expire " + d + " 2030-01-01");
    // Expired, never extended.
    h.MakeKey("Expired Key <e@example.org>", "future-default", "1y", At2020);
    const std::string f =
        h.MakeKey("Subkey Revoked <sr@example.org>", "future-default", "never", later(1));
    EditKey(f, "key 1\nrevkey\ny\n0\n\ny\nsave\n", later(2));
    const std::string g = h.MakeKey("Subkey Expired <se@example.org>", "ed25519", "never", At2020);
    h.Gpg(At2020 + "--quick-add-key " + g + " cv25519 encr 1y");
    h.MakeKey("Sign Only <so@example.org>", "ed25519", "never", later(1));  // no encryption subkey
    // Two subkeys, the newer one alone left to encrypt.
    const std::string i = h.MakeKey("One Of Two <oo@example.org>", "ed25519", "never", At2020);
    h.Gpg(At2020 + "--quick-add-key " + i + " cv25519 encr 1y");
    h.Gpg(At2021 + "--quick-add-key " + i + " rsa2048 encr never");
    // Its primary key revoked.
    const std::string k =
        h.MakeKey("Key Revoked <kr@example.org>", "future-default", "never", later(1));
    EditKey(k, "revkey\ny\n0\n\ny\nsave\n", later(2));
  }
  static void TearDownTestSuite() { home_.reset(); }

  static void EditKey(const std::string& fpr, const std::string& commands, const std::string& at) {
    TempDir dir;
    WriteFile(dir.File("commands"), commands);
    home_->Gpg(at + "--command-fd 0 --edit-key " + fpr + " < '" + dir.File("commands") + "'");
  }

  // The entry of the key named first by userId.
  static KeyEntry* Find(KeyList& list, KeyNumber count, const std::string& userId) {
    for (KeyNumber n = 1; n <= count; ++n)
      if (list[n].UserId == userId) return &list[n];
    return nullptr;
  }

  static std::unique_ptr<GnupgHome> home_;
};
std::unique_ptr<GnupgHome> CertificateTest::home_;

TEST_F(CertificateTest, EveryChangeJudgedAsGpgJudgesIt) {
  const std::string listing = home_->Gpg(AtNow + "--with-colons --fixed-list-mode --list-keys").out;
  ASSERT_EQ(GpgKeys(listing).size(), 10u);
  EXPECT_EQ(CompareWithGpg(home_->Keybox(), listing, "keys changed by gpg", TestNow), 0u);
}

// What each change leaves in the list: the key's name, the revoked marks, the expiry and
// why a message cannot be encrypted to it.
TEST_F(CertificateTest, WhatTheListKeeps) {
  KeyList list;
  const KeyNumber count = ReadKeyring(home_->Keybox(), list, "2.6.2", KeySelection::All, TestNow);
  struct Case {
    const char* userId;
    uint8_t revokedMarks;
    const char* refusal;
    const char* expires;
  };
  const Case cases[] = {
      {"Uid Revoked <one@example.org>", 0b10, "", ""},
      // The revoked primary user ID names the key no longer: the other one does.
      {"Primary Revoked Other <p2@example.org>", 0b10, "", ""},
      {"Flag Second <f2@example.org>", 0, "", ""},
      {"Expiry Extended <x@example.org>", 0, "no encryption subkey", "2030/01/01"},
      {"Expired Key <e@example.org>", 0, "expired on 2020/12/31", "2020/12/31"},
      {"Subkey Revoked <sr@example.org>", 0, "no encryption subkey", ""},
      {"Subkey Expired <se@example.org>", 0, "encryption subkey expired on 2020/12/31", ""},
      {"Sign Only <so@example.org>", 0, "no encryption subkey", ""},
      {"One Of Two <oo@example.org>", 0, "", ""},
      {"Key Revoked <kr@example.org>", 0, "revoked", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userId);
    KeyEntry* e = Find(list, count, c.userId);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->RevokedUserIds, c.revokedMarks);
    JudgeEncryption(home_->Keybox(), *e, TestNow);
    EXPECT_EQ(EncryptRefusal(*e, TestNow), c.refusal);
    EXPECT_EQ(e->Expires ? FormatKeyDate(e->Expires) : "", c.expires);
  }
  ClearKeyList(list, count);
}

}  // namespace
}  // namespace wx
