// One key list of both kinds: a PGP 2.x ring's keys (from the project's generator) and a
// GnuPG 2 keybox's (made by gpg), read one after the other. Each entry keeps the file it
// came from, so that fingerprints, sorting, tags and extraction work across both.
#include <gtest/gtest.h>

#include <string>

#include "gnupg_home.h"
#include "keyring/fingerprint.h"
#include "keyring/key_extract.h"
#include "keyring/key_sort.h"
#include "keyring/key_tags.h"
#include "keyring/keyring_reader.h"
#include "packet_fixtures.h"

namespace wx {
namespace {

using namespace fixtures;

TEST(BothKindsList, KeysOfBothFilesInOneListEachWithItsFile) {
  WX_REQUIRE_TOOL("gpg");
  WX_REQUIRE_TOOL("pgpdump");
  TempDir dir;
  const std::string ring = dir.File("PUBRING.PGP");
  ASSERT_EQ(RunCommand("python3 '" + std::string(WX_SOURCE_DIR) +
                       "/tools/keygen/make_keyring.py' --key '768:Zed Oldtimer <zed@fido.example>' "
                       "--key '512:Amy Oldtimer <amy@fido.example>' --pubring '" +
                       ring + "' --secring '" + dir.File("secring.pgp") + "'")
                .status,
            0);
  GnupgHome home;
  home.MakeKey("Mia Today <mia@example.org>", "ed25519");
  KeyList list;
  const KeyNumber count = ReadBothKinds(ring, home.Keybox(), list, "2.6.2");
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(list[1].UserId, "Zed Oldtimer <zed@fido.example>");
  EXPECT_EQ(list[1].Ring, ring);
  EXPECT_EQ(list[3].UserId, "Mia Today <mia@example.org>");
  EXPECT_EQ(list[3].Ring, home.Keybox());
  // Fingerprints are read from each key's own file, whichever file the list is named by.
  for (KeyNumber n = 1; n <= count; ++n) ComputeFingerprint(home.Keybox(), list[n]);
  EXPECT_EQ(list[1].Version, 3);
  EXPECT_EQ(list[1].Fingerprint.size(), 49u);  // 16 byte pairs in PGP 2.x spacing (MD5)
  EXPECT_EQ(list[3].Fingerprint.size(), 51u);  // 10 groups of 4 digits (SHA-1)
  // The sort by user ID puts the keys of both among each other; tags go with their keys.
  KeyTags tags;
  tags.SetTag(1, true);  // Zed
  tags.SetTag(3, true);  // Mia
  SortKeys(list, tags, 1, count, SortUserId);
  EXPECT_EQ(list[1].UserId, "Amy Oldtimer <amy@fido.example>");
  EXPECT_EQ(list[2].UserId, "Mia Today <mia@example.org>");
  EXPECT_TRUE(tags.IsTagged(2));
  EXPECT_TRUE(tags.IsTagged(3));
  // The tagged keys of both files in one extract.
  const ExtractSetup setup{dir.Path().string(), "2.6.2", dir.Path().string()};
  ASSERT_EQ(ExtractTaggedKeys(list, tags, home.Keybox(), count, 1, setup), 2u);
  const std::string dump = RunCommand("pgpdump '" + dir.File("tmpkeys.pgp") + "' 2>&1").out;
  EXPECT_NE(dump.find("Ver 3"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Ver 4"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Zed Oldtimer"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Mia Today"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Amy Oldtimer"), std::string::npos) << dump;
  ClearKeyList(list, count);
  // Without a PGP 2.x ring the keybox alone, as ever: no entry names a file.
  const KeyNumber alone = ReadBothKinds("", home.Keybox(), list, "2.6.2");
  ASSERT_EQ(alone, 1u);
  EXPECT_EQ(list[1].Ring, "");
  ClearKeyList(list, alone);
}

}  // namespace
}  // namespace wx
