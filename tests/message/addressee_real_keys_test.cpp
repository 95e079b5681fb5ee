// The addressee's key among real keys no one here made (Debian's keyring, about 900 keys,
// a quarter of them expired): a name taken from a key's own user ID finds a key, and the
// key it finds is never one that gpg calls expired or revoked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <sstream>

#include "keyring/gpg_oracle.h"
#include "keyring/keyring_reader.h"
#include "message/addressee_keys.h"
#include "openpgp/user_id_text.h"

namespace wx {
namespace {

constexpr const char* DebianKeyring = "/usr/share/keyrings/debian-keyring.gpg";

TEST(AddresseeRealKeys, NeverAKeyGpgCallsExpiredOrRevoked) {
  if (!fixtures::HaveTool("gpg") || access(DebianKeyring, R_OK) != 0)
    GTEST_SKIP() << "needs gpg and the debian-keyring package";
  fixtures::TempDir home;
  std::istringstream listing(
      fixtures::RunCommand("LC_ALL=C gpg --homedir '" + home.Path().string() +
                           "' --batch --no-default-keyring --keyring " + DebianKeyring +
                           " --with-colons --fixed-list-mode --list-keys 2>/dev/null")
          .out);
  struct GpgKey {
    char validity = '-';
    std::string firstUserId;
  };
  std::map<uint32_t, GpgKey> gpg;  // by the low 32 bits of the key ID
  std::vector<uint32_t> order;
  std::string line;
  while (std::getline(listing, line)) {
    const auto f = fixtures::SplitColons(line);
    if (f.size() > 4 && f[0] == "pub") {
      order.push_back(static_cast<uint32_t>(std::stoul(f[4].substr(8), nullptr, 16)));
      gpg[order.back()].validity = f[1].empty() ? '-' : f[1][0];
    } else if (f.size() > 9 && f[0] == "uid" && !order.empty() &&
               gpg[order.back()].firstUserId.empty()) {
      gpg[order.back()].firstUserId = f[9];
    }
  }
  ASSERT_GT(order.size(), 500u);

  KeyList list;
  const KeyNumber count = ReadKeyring(DebianKeyring, list, "2.6.2");
  ASSERT_EQ(count, order.size());
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  int usable = 0, found = 0;
  for (size_t i = 0; i < order.size(); i += 7) {
    const GpgKey& key = gpg[order[i]];
    // The name as a FidoNet To: line would give it: the user ID before its comment or mail.
    // A FidoNet To: line is written in code page 437, as the list shows a UTF-8 user ID.
    std::string name = UserIdCp437(key.firstUserId, 4);
    name = name.substr(0, name.find_first_of("<("));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) continue;
    const AddresseeKeys got = FindAddresseeKeys(list, count, Addressee{name, std::nullopt, {}, {}}, now);
    const bool expired = key.validity == 'e' || key.validity == 'r';
    if (!expired) ++usable;
    if (got.Best == 0) {
      EXPECT_TRUE(expired) << name << " found no key";
      continue;
    }
    ++found;
    const char chosen = gpg[list[got.Best].KeyId].validity;
    EXPECT_TRUE(chosen != 'e' && chosen != 'r')
        << name << " chose " << HexLong(list[got.Best].KeyId);
    if (got.Tagged != 0) {
      EXPECT_EQ(got.Tagged, got.Best) << name;
    }
  }
  EXPECT_GT(usable, 50);
  EXPECT_GE(found, usable);
  ClearKeyList(list, count);
}

}  // namespace
}  // namespace wx
