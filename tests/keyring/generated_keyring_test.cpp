// Keyrings with real RSA keys from the project's generator, held against gpg1 and pgpdump:
// sizes of 768 to 2048 bits and one that is not a multiple of 8, seven user IDs, one of 90
// characters, every header length type, trust bytes 0x05, 0x87 and 0x86, a secret ring.
// The keys come from a fixed seed and are generated once per build tree (in a directory
// named for the description and the generator, so that a change to either makes new ones).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "gpg_oracle.h"
#include "keyring/key_extract.h"
#include "keyring/keyring_reader.h"
#include "packet_fixtures.h"

namespace wx {
namespace {

using namespace fixtures;

class GeneratedKeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string script = std::string(WX_SOURCE_DIR) + "/tools/keygen/make_keyring.py";
    const std::string json = std::string(WX_SOURCE_DIR) + "/tests/keyring/generated_keys.json";
    const size_t hash = std::hash<std::string>{}(ReadFile(script) + ReadFile(json));
    dir_ = std::string(WX_BINARY_DIR) + "/generated-keyrings-" + std::to_string(hash);
    if (std::filesystem::exists(Pub()) && std::filesystem::exists(Sec())) {
      generated_ = true;
      return;
    }
    // Tests run in parallel processes: each builds its own copy and the first rename wins.
    TempDir scratch;
    const std::string command = "python3 '" + script + "' --json '" + json + "' --pubring '" +
                                scratch.File("pubring.pgp") + "' --secring '" +
                                scratch.File("secring.pgp") + "'";
    if (RunCommand(command).status != 0) return;
    const std::string staged = dir_ + ".staged-" + std::to_string(getpid());
    std::filesystem::copy(scratch.Path(), staged);
    std::error_code ec;
    std::filesystem::rename(staged, dir_, ec);
    if (ec) std::filesystem::remove_all(staged, ec);
    generated_ = std::filesystem::exists(Pub()) && std::filesystem::exists(Sec());
  }
  void SetUp() override { ASSERT_TRUE(generated_) << "make_keyring.py failed"; }

  static std::string Pub() { return dir_ + "/pubring.pgp"; }
  static std::string Sec() { return dir_ + "/secring.pgp"; }

  static std::string dir_;
  static bool generated_;
};
std::string GeneratedKeyringTest::dir_;
bool GeneratedKeyringTest::generated_ = false;

TEST_F(GeneratedKeyringTest, ReaderAndFingerprintsAgreeWithGpg1) {
  WX_REQUIRE_TOOL("gpg1");
  ExpectAgreementWithGpg1(Pub());
  ExpectAgreementWithGpg1(Sec(), true);
}

TEST_F(GeneratedKeyringTest, ReaderAgreesWithPgpdump) {
  WX_REQUIRE_TOOL("pgpdump");
  ExpectAgreementWithPgpdump(Pub());
  ExpectAgreementWithPgpdump(Sec(), true);
}

// What the oracles do not report: trust bytes and header length types as the generator
// was told to write them.
TEST_F(GeneratedKeyringTest, TrustBytesAndHeaderTypes) {
  KeyList list;
  uint16_t count = ReadKeyring(Pub(), list, "2.6.2");
  ASSERT_EQ(count, 4);
  const Bytes bytes = ReadFile(Pub());
  const struct {
    uint16_t bits;
    uint8_t trust;
    int header;
    uint8_t extra;
  } want[] = {{2048, 0x05, 1, 1}, {1000, 0x87, 0, 5}, {1021, 0x86, 2, 1}, {768, 0x05, 1, 0}};
  for (uint16_t i = 1; i <= count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].Bits, want[i - 1].bits);
    EXPECT_EQ(list[i].Trust, want[i - 1].trust);
    EXPECT_EQ(static_cast<uint8_t>(bytes[static_cast<size_t>(list[i].FilePos)]) & 3,
              want[i - 1].header);
    EXPECT_EQ(list[i].ExtraCount, want[i - 1].extra);
  }
  EXPECT_EQ(list[3].ExtraUserIds[0].size(), MaxKeyText);
  ClearKeyList(list, count);
  count = ReadKeyring(Sec(), list, "2.6.2");
  ASSERT_EQ(count, 2);
  for (uint16_t i = 1; i <= count; ++i) EXPECT_EQ(list[i].Trust, 7);
  ClearKeyList(list, count);
}

// Each key extracted on its own, and two tagged ones together: the armor dearmors to the
// binary extract byte for byte, and gpg1 imports it into an empty keyring.
TEST_F(GeneratedKeyringTest, ExtractsDearmorAndImportIntoAnEmptyKeyring) {
  WX_REQUIRE_TOOL("gpg1");
  KeyList list;
  uint16_t count = ReadKeyring(Pub(), list, "2.6.2");
  TempDir out;
  ExtractSetup setup{out.Path().string(), "2.6.2", dir_};
  auto check = [&](const std::string& asc, const std::string& pgp, std::vector<uint32_t> keyIds) {
    TempDir home;
    CommandResult r =
        RunCommand(GpgCommand(home) + "--dearmor < '" + out.File(asc) + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == ReadFile(out.File(pgp))) << asc;
    const std::string gpg = GpgCommand(home) + "--no-default-keyring --keyring '" +
                            home.File("empty.gpg") +
                            "' --allow-weak-digest-algos --allow-non-selfsigned-uid ";
    r = RunCommand(gpg + "--status-fd 1 --import '" + out.File(asc) + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    r = RunCommand(gpg + "--with-colons --list-keys 2>/dev/null");
    for (uint32_t id : keyIds) EXPECT_NE(r.out.find(HexLong(id) + ":"), std::string::npos) << r.out;
  };
  std::string pubring = Pub();
  for (uint16_t i = 1; i <= count; ++i) {
    SCOPED_TRACE(list[i].UserId);
    ASSERT_EQ(ExtractKey(list, list[i].UserId, count, pubring, setup), 1);
    check(KeyAscName, KeyPgpName, {list[i].KeyId});
  }
  KeyTags tags;
  tags.SetTag(1, true);
  tags.SetTag(3, true);
  ASSERT_EQ(ExtractTaggedKeys(list, tags, Pub(), count, 2, setup), 2);
  check(TmpKeysAscName, TmpKeysPgpName, {list[1].KeyId, list[3].KeyId});
  ClearKeyList(list, count);
}

}  // namespace
}  // namespace wx
