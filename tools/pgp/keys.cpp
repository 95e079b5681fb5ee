#include "keys.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>

#include "exit_codes.h"
#include "packets.h"

namespace wx::pgp {
namespace {

std::vector<std::string> SplitColons(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    size_t c = line.find(':', pos);
    f.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  f.resize(std::max<size_t>(f.size(), 12));
  return f;
}

// gpg1 writes ":" and other bytes in user IDs as \xHH.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(s[i + 2]) &&
        std::isxdigit(s[i + 3])) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

uint32_t Number(const std::string& s) {
  uint32_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// PGP 2.6 names a key by its first user ID in the keyring; gpg1 lists its own choice of
// primary user ID first. The user IDs of each key in keyring order, keys in file order.
std::vector<std::vector<std::string>> UserIdsInKeyringOrder(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const PacketWalk walk = WalkPackets(data);
  std::vector<std::vector<std::string>> order;
  for (const Packet& p : walk.Packets) {
    if (p.Type == PublicKeyPacket || p.Type == SecretKeyPacket) {
      order.emplace_back();
    } else if (p.Type == UserIdPacket && !order.empty()) {
      order.back().emplace_back(p.Body);
    }
  }
  return order;
}

// Puts each key's user IDs in keyring order, where the keyring and the listing agree on
// the keys; otherwise the listing stays as gpg1 gave it.
void KeepKeyringOrder(std::vector<Key>& keys, const std::string& path) {
  const auto order = UserIdsInKeyringOrder(path);
  if (order.size() != keys.size()) return;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<KeyUserId>& ids = keys[i].UserIds;
    if (ids.size() != order[i].size()) continue;
    std::vector<KeyUserId> sorted;
    for (const std::string& text : order[i]) {
      const auto it =
          std::find_if(ids.begin(), ids.end(), [&](const KeyUserId& u) { return u.Text == text; });
      if (it == ids.end()) break;
      sorted.push_back(*it);
    }
    if (sorted.size() == ids.size()) ids = std::move(sorted);
  }
}

}  // namespace

std::vector<Key> ListKeys(Gpg& gpg, const std::string& pubring, const std::string& secring,
                          KeyListing what) {
  GpgRun run;
  run.Pubring = pubring;
  run.Secring = secring;
  run.Args = {"--with-colons", "--fixed-list-mode", "--fingerprint", "--fingerprint"};
  switch (what) {
    case KeyListing::Public:
      run.Args.push_back("--list-keys");
      break;
    case KeyListing::Secret:
      run.Args.push_back("--list-secret-keys");
      break;
    case KeyListing::Signatures:
      run.Args.push_back("--list-sigs");
      break;
    case KeyListing::CheckSignatures:
      run.Args.push_back("--check-sigs");
      break;
  }
  GpgResult r = gpg.Run(run);
  // gpg1 ends with 2 after a bad signature in --check-sigs; the listing is still whole.
  if (r.ExitCode != 0 && what != KeyListing::CheckSignatures) {
    throw PgpFailure{InvalidFile, "Cannot read keyring '" +
                                       (what == KeyListing::Secret ? secring : pubring) + "'."};
  }
  std::vector<Key> keys;
  bool inSubkey = false;
  size_t pos = 0;
  while (pos < r.Out.size()) {
    size_t eol = r.Out.find('\n', pos);
    if (eol == std::string::npos) eol = r.Out.size();
    std::vector<std::string> f = SplitColons(r.Out.substr(pos, eol - pos));
    pos = eol + 1;
    const std::string& type = f[0];
    if (type == "pub" || type == "sec") {
      Key k;
      k.Bits = static_cast<int>(Number(f[2]));
      k.Algorithm = static_cast<int>(Number(f[3]));
      k.Keyid = Upper(f[4]);
      k.Created = Number(f[5]);
      keys.push_back(std::move(k));
      inSubkey = false;
    } else if (keys.empty()) {
      continue;
    } else if (type == "sub" || type == "ssb") {
      inSubkey = true;
    } else if (type == "fpr" && !inSubkey && keys.back().Fingerprint.empty()) {
      keys.back().Fingerprint = Upper(f[9]);
    } else if (type == "uid" && !inSubkey) {
      keys.back().UserIds.push_back({Unescape(f[9]), {}});
    } else if (type == "sig" && !inSubkey && !keys.back().UserIds.empty()) {
      KeySignature sig;
      sig.Check = f[1].empty() ? ' ' : f[1][0];
      sig.Keyid = Upper(f[4]);
      sig.Created = Number(f[5]);
      sig.UserId = Unescape(f[9]);
      keys.back().UserIds.back().Signatures.push_back(std::move(sig));
    }
  }
  KeepKeyringOrder(keys, what == KeyListing::Secret ? secring : pubring);
  return keys;
}

bool KeyMatches(const Key& key, const std::string& wanted) {
  if (wanted.size() > 2 && wanted[0] == '0' && (wanted[1] == 'x' || wanted[1] == 'X')) {
    std::string hex = Upper(wanted.substr(2));
    bool allHex = true;
    for (char c : hex) allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
    if (allHex && hex.size() <= 16) {
      return key.Keyid.size() >= hex.size() &&
             key.Keyid.compare(key.Keyid.size() - hex.size(), hex.size(), hex) == 0;
    }
  }
  std::string want = Upper(wanted);
  for (const KeyUserId& u : key.UserIds) {
    if (Upper(u.Text).find(want) != std::string::npos) return true;
  }
  return false;
}

std::string PgpDate(uint32_t t) {
  time_t tt = t;
  tm parts{};
  gmtime_r(&tt, &parts);
  char buf[32];
  strftime(buf, sizeof buf, "%Y/%m/%d", &parts);
  return buf;
}

std::string PgpFingerprint(const std::string& hex) {
  std::string out;
  if (hex.size() == 32) {
    for (size_t i = 0; i < 32; i += 2) {
      if (i) out += i == 16 ? "  " : " ";
      out += hex.substr(i, 2);
    }
  } else {
    for (size_t i = 0; i < hex.size(); i += 4) {
      if (i) out += i == hex.size() / 2 ? "  " : " ";
      out += hex.substr(i, 4);
    }
  }
  return out;
}

std::string KeyDescription(const Key& k) {
  return "Key for user ID: " + k.FirstUserId() + "\n" + std::to_string(k.Bits) +
         "-bit key, Key ID " + k.ShortId() + ", created " + PgpDate(k.Created) + "\n";
}

std::string KeyLine(const Key& key) {
  std::string bits = std::to_string(key.Bits);
  while (bits.size() < 4) bits = " " + bits;
  return bits + "/" + key.ShortId() + " " + PgpDate(key.Created) + " " + key.FirstUserId();
}

}  // namespace wx::pgp
