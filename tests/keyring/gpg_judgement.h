// The reader's judgement of every key of a file held against gpg's listing of the same
// file (--with-colons --fixed-list-mode, both at one date): the primary user ID (its
// bytes, and decoded as the screen shows it), the other user IDs and which are revoked,
// revoked or expired, the expiry, the number of subkeys and whether it can encrypt.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gnupg_home.h"
#include "keyring/key_format.h"
#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"
#include "openpgp/user_id_text.h"
#include "support/strings.h"

namespace wx::fixtures {

// One key as gpg lists it.
struct GpgKey {
  std::string keyId, validity, primaryUserId, capabilities;
  std::vector<std::string> otherUserIds;  // in file order
  std::string revokedMarks;  // one letter per user ID as gpg lists them: r revoked, else -
  uint32_t expires = 0;
  size_t subkeys = 0;
};

// gpg writes a user ID's colons, backslashes and control bytes as \xNN.
inline std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

inline std::vector<GpgKey> GpgKeys(const std::string& listing) {
  std::vector<GpgKey> keys;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    auto f = SplitColons(line);
    f.resize(std::max<size_t>(f.size(), 12));
    if (f[0] == "pub") {
      keys.emplace_back();
      keys.back().keyId = f[4];
      keys.back().validity = f[1];
      keys.back().capabilities = f[11];
      keys.back().expires = f[6].empty() ? 0 : static_cast<uint32_t>(std::stoul(f[6]));
    } else if (keys.empty()) {
      continue;
    } else if (f[0] == "uid") {
      // gpg lists the primary user ID first, the others after it in file order.
      GpgKey& k = keys.back();
      (k.revokedMarks.empty() ? k.primaryUserId : k.otherUserIds.emplace_back()) = Unescaped(f[9]);
      k.revokedMarks += f[1] == "r" ? 'r' : '-';
    } else if (f[0] == "sub") {
      ++keys.back().subkeys;
    }
  }
  return keys;
}

// Compares every key; returns how many differ, and says how.
inline size_t CompareWithGpg(const std::string& file, const std::string& gpgListing,
                             const std::string& what, uint32_t now) {
  const std::vector<GpgKey> want = GpgKeys(gpgListing);
  KeyList list;
  const KeyNumber count = ReadKeyring(file, list, "2.6.2", KeySelection::All, now);
  EXPECT_EQ(count, want.size()) << what;
  size_t differ = 0, revokedUserIds = 0, utf8 = 0, revoked = 0, expired = 0, noEncrypt = 0;
  for (KeyNumber i = 1; i <= std::min<size_t>(count, want.size()); ++i) {
    const KeyEntry& e = list[i];
    const GpgKey& g = want[i - 1];
    std::vector<std::string> why;
    if (HexLong(e.KeyId) != g.keyId.substr(8)) why.push_back("key ID " + HexLong(e.KeyId));
    const std::string raw = g.primaryUserId.substr(0, 1024);
    if (PgpUserId(e) != raw) why.push_back("user ID \"" + PgpUserId(e) + "\" for \"" + raw + "\"");
    std::string shown = UserIdCp437(raw, 4);
    if (shown.size() > MaxKeyText) shown.resize(MaxKeyText);
    if (e.UserId != shown) why.push_back("shown as \"" + e.UserId + "\"");
    std::string marks;
    for (int j = 0; j <= e.ExtraCount; ++j) marks += (e.RevokedUserIds >> j) & 1 ? 'r' : '-';
    // Of a revoked key gpg marks every user ID revoked.
    if ((!e.Revoked && marks != g.revokedMarks.substr(0, marks.size())) ||
        e.ExtraCount != std::min<size_t>(g.otherUserIds.size(), MaxExtraUserIds))
      why.push_back("user IDs revoked " + marks + " for " + g.revokedMarks);
    for (int j = 0; j < e.ExtraCount && j < static_cast<int>(g.otherUserIds.size()); ++j) {
      std::string other = UserIdCp437(g.otherUserIds[static_cast<size_t>(j)], 4);
      if (other.size() > MaxKeyText) other.resize(MaxKeyText);
      if (e.ExtraUserIds[static_cast<size_t>(j)] != other) why.push_back("user ID " + other);
    }
    revokedUserIds +=
        static_cast<size_t>(std::count(g.revokedMarks.begin(), g.revokedMarks.end(), 'r') > 0);
    if (e.Revoked != (g.validity == "r")) why.push_back(e.Revoked ? "revoked" : "not revoked");
    const bool isExpired = e.Expires != 0 && e.Expires <= now;
    if (!e.Revoked && isExpired != (g.validity == "e"))
      why.push_back(isExpired ? "expired" : "not expired");
    if (e.Expires != g.expires) why.push_back("expires " + std::to_string(e.Expires));
    if (e.SubkeyCount != g.subkeys) why.push_back(std::to_string(e.SubkeyCount) + " subkeys");
    JudgeEncryption(file, list[i], now);
    const bool canEncrypt = EncryptRefusal(e, now).empty();
    if (canEncrypt != (g.capabilities.find('E') != std::string::npos))
      why.push_back(canEncrypt ? "can encrypt" : "cannot encrypt: " + EncryptRefusal(e, now));
    utf8 += IsUtf8UserId(raw, 4);
    revoked += e.Revoked;
    expired += !e.Revoked && isExpired;
    noEncrypt += !canEncrypt;
    if (why.empty()) continue;
    if (++differ <= 20) {
      std::string text;
      for (const std::string& w : why) text += (text.empty() ? "" : "; ") + w;
      ADD_FAILURE() << what << ", key " << g.keyId << ": " << text;
    }
  }
  std::cout << "[ " << what << " ] " << count << " keys (gpg " << want.size() << "), " << differ
            << " differ; " << utf8 << " primary user IDs in UTF-8, " << revoked << " revoked, "
            << expired << " expired, " << revokedUserIds << " with revoked user IDs, " << noEncrypt
            << " that cannot encrypt on " << FormatKeyDate(now) << "\n";
  ClearKeyList(list, count);
  return differ;
}

}  // namespace wx::fixtures
