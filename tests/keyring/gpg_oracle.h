// What gpg1 reports for a PGP 2.x keyring, to hold the reader and the fingerprints
// against. Works on any keyring file: the hand-built ones here and generated ones.
#pragma once

#include <algorithm>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "keyring/fingerprint.h"
#include "keyring/keyring_reader.h"
#include "packet_fixtures.h"
#include "support/strings.h"

namespace wx::fixtures {

struct OracleKey {
  std::string keyId;  // 16 hex digits: gpg shows the low 64 bits of n for version 3 keys
  int bits = 0;
  uint32_t created = 0;
  std::vector<std::string> userIds;
  std::string fingerprint;  // 32 hex digits
};

inline std::vector<std::string> SplitColons(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ':')) fields.push_back(field);
  return fields;
}

inline std::string GpgCommand(const TempDir& home) {
  return "gpg1 --homedir '" + home.Path().string() + "' --batch --no-options ";
}

// The keys of a keyring in file order, from gpg1 --list-packets (which keeps the file's
// order of user IDs, where a key listing puts the primary one first), with the
// fingerprints of gpg1 --fingerprint matched by key ID.
inline std::vector<OracleKey> Gpg1Keys(const std::string& keyring, const TempDir& home,
                                       bool secret = false) {
  std::vector<OracleKey> keys;
  std::istringstream packets(
      RunCommand(GpgCommand(home) + "--list-packets '" + keyring + "' 2>/dev/null").out);
  std::string line;
  bool inKey = false;  // the indented lines belong to a key packet
  while (std::getline(packets, line)) {
    if (line.starts_with(":")) inKey = false;
    if (line.starts_with(":public key packet:") || line.starts_with(":secret key packet:")) {
      keys.emplace_back();
      inKey = true;
    } else if (keys.empty()) {
      continue;
    } else if (auto at = line.find("created "); inKey && at != std::string::npos) {
      keys.back().created = static_cast<uint32_t>(std::stoul(line.substr(at + 8)));
    } else if (inKey && (line.starts_with("\tpkey[0]: [") || line.starts_with("\tskey[0]: ["))) {
      keys.back().bits = std::stoi(line.substr(11));
    } else if (inKey && line.starts_with("\tkeyid: ")) {
      keys.back().keyId = line.substr(8);
    } else if (line.starts_with(":user ID packet: \"") && line.ends_with("\"")) {
      keys.back().userIds.push_back(line.substr(18, line.size() - 19));
    }
  }
  std::string listing =
      GpgCommand(home) + "--no-default-keyring --with-colons --fixed-list-mode --fingerprint ";
  listing += secret ? "--secret-keyring '" + keyring + "' --list-secret-keys"
                    : "--keyring '" + keyring + "' --list-keys";
  std::istringstream lines(RunCommand(listing + " 2>/dev/null").out);
  std::string keyId;
  while (std::getline(lines, line)) {
    auto f = SplitColons(line);
    if (f.size() <= 9) continue;
    if (f[0] == "pub" || f[0] == "sec") keyId = f[4];
    if (f[0] == "fpr")
      for (auto& k : keys)
        if (k.keyId == keyId) k.fingerprint = f[9];
  }
  return keys;
}

// The compact 32-digit form gpg prints, from our 49-character text.
inline std::string Compact(const std::string& formatted) {
  std::string out;
  for (char c : formatted)
    if (c != ' ') out += c;
  return out;
}

// One key as we read it against what a tool reports: ID (in the tool's 8 digits), size,
// creation time, kind, and the user IDs as far as we keep them (six, of 80 characters).
inline void ExpectSameKey(const KeyEntry& got, const OracleKey& want, const std::string& keyId,
                          bool secret) {
  EXPECT_EQ(HexLong(got.KeyId), keyId);
  EXPECT_EQ(got.Bits, want.bits);
  EXPECT_EQ(got.Created, want.created);
  EXPECT_EQ(got.IsSecret, secret);
  ASSERT_FALSE(want.userIds.empty());
  // gpg1 lists the user IDs in file order. Of a PGP 2.x key the first is its name; of an
  // OpenPGP key the primary one is gpg 2's choice (held against gpg 2 in
  // certificate_test.cpp), shown first, the others after it in file order.
  std::vector<std::string> order = want.userIds;
  if (got.Version >= 4)
    for (size_t j = 0; j < order.size(); ++j)
      if (order[j].substr(0, MaxKeyText) == got.UserId) {
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(j),
                    order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        break;
      }
  EXPECT_EQ(got.UserId, order[0].substr(0, MaxKeyText));
  ASSERT_EQ(got.ExtraCount + 1u, std::min<size_t>(order.size(), 6));
  for (uint8_t j = 0; j < got.ExtraCount; ++j)
    EXPECT_EQ(got.ExtraUserIds[j], order[j + 1].substr(0, MaxKeyText));
}

// Every key's ID, size, creation time, user IDs (as far as we keep them: six, of 80
// characters) and fingerprint as gpg1 reports them for the same file. Generated keyrings
// with real keys go through the same check.
inline void ExpectAgreementWithGpg1(const std::string& keyring, bool secret = false) {
  TempDir home;
  std::vector<OracleKey> oracle = Gpg1Keys(keyring, home, secret);
  KeyList list;
  uint16_t count = ReadKeyring(keyring, list, "2.6.2");
  ASSERT_EQ(count, oracle.size());
  for (uint16_t i = 1; i <= count; ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    const OracleKey& want = oracle[i - 1];
    KeyEntry& got = list[i];
    ExpectSameKey(got, want, want.keyId.substr(8), secret);
    ComputeFingerprint(keyring, got);
    EXPECT_EQ(Compact(got.Fingerprint), want.fingerprint);
  }
  ClearKeyList(list, count);
}

}  // namespace wx::fixtures

namespace wx::fixtures {

// What pgpdump reports for each key of a keyring, in file order: the key ID from the last
// four bytes of n (pgpdump -i dumps it), the bit count, the creation time and the user IDs.
inline std::vector<OracleKey> PgpdumpKeys(const std::string& keyring) {
  std::vector<OracleKey> keys;
  std::istringstream in(RunCommand("pgpdump -u -i '" + keyring + "' 2>/dev/null").out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("Old: Public Key Packet") || line.starts_with("Old: Secret Key Packet")) {
      keys.emplace_back();
    } else if (keys.empty()) {
      continue;
    } else if (auto at = line.find("key creation time - "); at != std::string::npos) {
      std::tm tm{};
      strptime(line.c_str() + at + 20, "%a %b %d %H:%M:%S UTC %Y", &tm);
      keys.back().created = static_cast<uint32_t>(timegm(&tm));
    } else if (auto n = line.find("\tRSA n("); n == 0 && keys.back().bits == 0) {
      keys.back().bits = std::stoi(line.substr(7));
      std::string hex;
      for (char c : line.substr(line.find(" - ") + 3))
        if (c != ' ') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      keys.back().keyId = hex.substr(hex.size() - 8);
    } else if (line.starts_with("\tUser ID - ")) {
      keys.back().userIds.push_back(line.substr(11));
    }
  }
  return keys;
}

inline void ExpectAgreementWithPgpdump(const std::string& keyring, bool secret = false) {
  std::vector<OracleKey> oracle = PgpdumpKeys(keyring);
  KeyList list;
  uint16_t count = ReadKeyring(keyring, list, "2.6.2");
  ASSERT_EQ(count, oracle.size());
  for (uint16_t i = 1; i <= count; ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    ExpectSameKey(list[i], oracle[i - 1], oracle[i - 1].keyId, secret);
  }
  ClearKeyList(list, count);
}

}  // namespace wx::fixtures
