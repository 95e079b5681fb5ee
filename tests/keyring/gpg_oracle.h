// What gpg1 reports for a PGP 2.x keyring, to hold the reader and the fingerprints
// against. Works on any keyring file: the hand-built ones here and generated ones.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "packet_fixtures.h"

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

}  // namespace wx::fixtures
