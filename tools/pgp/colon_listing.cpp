/*
 * Turns a colon listing into Key values, line by line: SplitColons cuts a line into fields, and
 * the record type in field 0 decides where they go. The order of lines carries the structure: pub
 * or sec opens a key, uid adds to the last key, and sig adds to that key's last user ID. After a
 * subkey line, inSubkey keeps fingerprints, user IDs and signatures off the primary key until the
 * next key opens.
 */
#include "colon_listing.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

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
  // Pads short lines with empty fields, so the parser may read up to f[20] without checking;
  // longer lines keep all their fields.
  f.resize(std::max<size_t>(f.size(), 21));
  return f;
}

// ":" and control bytes of user IDs come as \xHH; they come back as the bytes, and are
// made printable only where shown.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // "\x3a" becomes ":", while an incomplete or non-hexadecimal sequence is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Reads leading digits only: an empty field gives 0 and "2010-01-01" gives 2010. Testing v before
// it is multiplied keeps the 64-bit sum from overflowing, and larger values are capped at
// UINT32_MAX.
uint32_t Number(const std::string& s) {
  uint64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || v > UINT32_MAX) break;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<Key> ParseColonListing(const std::string& listing, bool withRevocations) {
  std::vector<Key> keys;
  bool inSubkey = false;
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t eol = listing.find('\n', pos);
    if (eol == std::string::npos) eol = listing.size();
    std::vector<std::string> f = SplitColons(listing.substr(pos, eol - pos));
    pos = eol + 1;
    const std::string& type = f[0];
    const bool signature = type == "sig" || (withRevocations && type == "rev");
    if (type == "pub" || type == "sec") {
      Key k;
      k.Bits = static_cast<int>(Number(f[2]));
      k.Algorithm = static_cast<int>(Number(f[3]));
      k.Keyid = Upper(f[4]);
      k.Created = Number(f[5]);
      // An empty field has no first character to take, so '-' stands in for it.
      k.Validity = f[1].empty() ? '-' : f[1][0];
      k.Capabilities = f[11];
      k.Curve = f[16];
      keys.push_back(std::move(k));
      inSubkey = false;
    } else if (keys.empty()) {
      continue;
    } else if (type == "sub" || type == "ssb") {
      inSubkey = true;
      keys.back().Subkeys.push_back({Upper(f[4]), static_cast<int>(Number(f[3])), f[16]});
    } else if (type == "fpr" && !inSubkey && keys.back().Fingerprint.empty()) {
      // Only the first fingerprint after the key line is taken.
      keys.back().Fingerprint = Upper(f[9]);
    } else if (type == "uid" && !inSubkey) {
      keys.back().UserIds.push_back({Unescape(f[9]), {}});
    } else if (signature && !inSubkey && !keys.back().UserIds.empty()) {
      // Signatures listed before the key's first user ID do not get here and are dropped.
      KeySignature sig;
      sig.Check = f[1].empty() ? ' ' : f[1][0];
      sig.Keyid = Upper(f[4]);
      sig.Created = Number(f[5]);
      sig.UserId = Unescape(f[9]);
      keys.back().UserIds.back().Signatures.push_back(std::move(sig));
    }
  }
  return keys;
}

}  // namespace wx::pgp
