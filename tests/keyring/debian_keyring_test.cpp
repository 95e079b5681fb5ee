// The keys of Debian's developers (apt package debian-keyring), which no one here made,
// listed by the reader and by gpg --with-colons at test time on the same file: the
// keyring as Debian ships it and its import into a GnuPG 2 keybox. Every key's primary
// user ID (as bytes, and decoded as the screen shows it), revoked or expired, expiry, the
// number of subkeys and whether it can encrypt must agree. Both clocks stand at one
// date (gpg's --faked-system-time, the reader's now), so that expiry does not move
// with the calendar. gpg is the judge: sq is not asked here, and where it would differ
// gpg is followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "gpg_judgement.h"
#include "keyring/key_sort.h"
#include "openpgp/keybox.h"

namespace wx {
namespace {

using namespace fixtures;

constexpr char DebianRing[] = "/usr/share/keyrings/debian-keyring.gpg";
constexpr uint32_t TestNow = 1780272000;  // 2026-06-01 00:00:00 UTC
constexpr char GpgNow[] = "--faked-system-time 20260601T000000! ";

std::string PackageVersion() {
  std::string v = RunCommand("dpkg-query -W -f='${Version}' debian-keyring 2>/dev/null").out;
  return v.empty() ? "unknown" : v;
}

class DebianKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WX_REQUIRE_TOOL("gpg");
    ASSERT_TRUE(std::filesystem::exists(DebianRing))
        << DebianRing << " is missing: run scripts/deps.sh (package debian-keyring)";
  }
};

TEST_F(DebianKeyringTest, KeyringAsGpgListsIt) {
  GnupgHome home;
  const std::string listing = home.Gpg(std::string(GpgNow) + "--no-default-keyring --keyring '" +
                                       DebianRing + "' --with-colons --fixed-list-mode --list-keys")
                                  .out;
  EXPECT_EQ(CompareWithGpg(DebianRing, listing,
                           "debian-keyring " + PackageVersion() + ", debian-keyring.gpg", TestNow),
            0u);
}

// gpg takes about a minute to import the ring: its keybox is made once per build
// directory and package version, and listed by gpg anew on every run.
TEST_F(DebianKeyringTest, KeyboxImportAsGpgListsIt) {
  GnupgHome home;
  const std::string kept =
      std::string(WX_BINARY_DIR) + "/debian-keyring-" + PackageVersion() + ".kbx";
  if (!std::filesystem::exists(kept)) {
    home.Gpg(std::string(GpgNow) + "--import '" + std::string(DebianRing) + "'");
    const std::string staged = kept + ".staged-" + std::to_string(getpid());
    std::filesystem::copy_file(home.Keybox(), staged);
    std::filesystem::rename(staged, kept);  // tests run side by side: the last one stays
  } else {
    std::filesystem::copy_file(kept, home.Keybox());
  }
  const std::string listing =
      home.Gpg(std::string(GpgNow) + "--with-colons --fixed-list-mode --list-keys").out;
  ASSERT_TRUE(IsKeyboxFile(home.Keybox()));
  EXPECT_EQ(
      CompareWithGpg(home.Keybox(), listing,
                     "debian-keyring " + PackageVersion() + ", its import into a keybox", TestNow),
      0u);
}

// Search matches the decoded text: a UTF-8 user ID is found by its code page 437 form.
TEST_F(DebianKeyringTest, SearchFindsDecodedUserIds) {
  KeyList list;
  const KeyNumber count = ReadKeyring(DebianRing, list, "2.6.2", KeySelection::All, TestNow);
  const KeyNumber n =
      FindUserId(list, 1, count, "GERGELY RISK\xA2");  // o acute; the search upper-cases
  ASSERT_NE(n, 0u);
  EXPECT_EQ(list[n].UserId, "Gergely Risk\xA2 <gergely@risko.hu>");
  EXPECT_EQ(PgpUserId(list[n]), "Gergely Risk\xC3\xB3 <gergely@risko.hu>");  // what PGP is given
  EXPECT_EQ(FindUserId(list, 1, count, "GERGELY RISK\xC3\xB3"), 0u);
  ClearKeyList(list, count);
}

}  // namespace
}  // namespace wx
