// A GnuPG 2 home in a scratch directory, for the keybox tests: keys made there by gpg
// itself (--quick-gen-key and friends), what gpg lists in --with-colons form, and its
// agent ended and the directory removed at the end.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpg_oracle.h"
#include "packet_fixtures.h"

namespace wx::fixtures {

class GnupgHome {
 public:
  GnupgHome() = default;
  ~GnupgHome() { RunCommand("gpgconf --homedir '" + Home() + "' --kill all >/dev/null 2>&1"); }
  GnupgHome(const GnupgHome&) = delete;
  GnupgHome& operator=(const GnupgHome&) = delete;

  std::string Home() const { return dir_.Path().string(); }
  std::string Keybox() const { return dir_.File("pubring.kbx"); }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // gpg with this home, in batch mode, an empty pass phrase and the C locale; its stdout.
  CommandResult Gpg(const std::string& args) const {
    return RunCommand("LC_ALL=C gpg --homedir '" + Home() +
                      "' --batch --no-tty --pinentry-mode loopback --passphrase '' " + args +
                      " 2>/dev/null");
  }
  // Makes a key and returns its fingerprint (the last fpr of the user ID's listing).
  std::string MakeKey(const std::string& userId, const std::string& algo,
                      const std::string& expire = "", const std::string& extra = "") {
    Gpg(extra + " --quick-gen-key '" + userId + "' " + algo + " default " + expire);
    return Fingerprint(userId);
  }
  std::string Fingerprint(const std::string& userId) const {
    std::istringstream in(Gpg("--with-colons --list-keys '=" + userId + "'").out);
    std::string line;
    while (std::getline(in, line)) {
      auto f = SplitColons(line);
      if (f.size() > 9 && f[0] == "fpr") return f[9];
    }
    return {};
  }

 private:
  TempDir dir_;
};

// One primary key as gpg --with-colons lists it.
struct ColonKey {
  std::string validity, keyId, curve, fingerprint;
  int length = 0, algorithm = 0;
  uint32_t created = 0, expires = 0;
  std::vector<std::string> userIds;     // in the order gpg lists them (the primary first)
  std::vector<std::string> subkeyPrints;
};

inline std::vector<ColonKey> ColonKeys(const std::string& listing) {
  std::vector<ColonKey> keys;
  std::istringstream in(listing);
  std::string line;
  bool inSub = false;
  while (std::getline(in, line)) {
    auto f = SplitColons(line);
    f.resize(std::max<size_t>(f.size(), 18));
    if (f[0] == "pub" || f[0] == "sec") {
      keys.emplace_back();
      ColonKey& k = keys.back();
      k.validity = f[1];
      k.length = std::stoi(f[2]);
      k.algorithm = std::stoi(f[3]);
      k.keyId = f[4];
      k.created = static_cast<uint32_t>(std::stoul(f[5]));
      k.expires = f[6].empty() ? 0 : static_cast<uint32_t>(std::stoul(f[6]));
      k.curve = f[16];
      inSub = false;
    } else if (keys.empty()) {
      continue;
    } else if (f[0] == "sub" || f[0] == "ssb") {
      inSub = true;
    } else if (f[0] == "fpr") {
      if (inSub)
        keys.back().subkeyPrints.push_back(f[9]);
      else
        keys.back().fingerprint = f[9];
    } else if (f[0] == "uid") {
      // gpg writes a colon inside a user ID as \x3a.
      std::string uid = f[9];
      for (size_t at; (at = uid.find("\\x3a")) != std::string::npos;) uid.replace(at, 4, ":");
      keys.back().userIds.push_back(uid);
    }
  }
  return keys;
}

// The curve names of gpg's field 17 as the key details give them.
inline std::string DetailsCurveName(const std::string& gpgName) {
  static const std::map<std::string, std::string> names = {
      {"ed25519", "Ed25519"},       {"cv25519", "Cv25519"},
      {"nistp256", "NIST P-256"},   {"nistp384", "NIST P-384"},
      {"nistp521", "NIST P-521"},   {"brainpoolP256r1", "brainpoolP256r1"},
      {"brainpoolP384r1", "brainpoolP384r1"}, {"brainpoolP512r1", "brainpoolP512r1"},
      {"secp256k1", "secp256k1"},   {"ed448", "Ed448"}, {"cv448", "X448"}};
  auto it = names.find(gpgName);
  return it == names.end() ? "?" + gpgName : it->second;
}

}  // namespace wx::fixtures
