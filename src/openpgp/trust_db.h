// Owner trust and validity of a GnuPG 2 home, read from its trust database (trustdb.gpg)
// as gpg keeps it: records of 40 bytes, the first a version record ("gpg" after its type
// byte, version 3); a trust record (type 12) holds a key's version 4 fingerprint, its
// owner trust and the number of its first validity record; validity records (type 13)
// hold one user ID's validity each and chain on to the next. A key's validity is the
// highest of its user IDs', as gpg gives it for the key. The values are gpg's: 0 unknown,
// 1 expired, 2 undefined, 3 never, 4 marginal, 5 full, 6 ultimate. What gpg computed at
// its last trust check is what is read: nothing is recomputed here.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "openpgp/openpgp_key.h"

namespace wx {

namespace trust {
constexpr uint8_t Unknown = 0, Expired = 1, Undefined = 2, Never = 3, Marginal = 4, Full = 5,
                  Ultimate = 6;
}

struct TrustEntry {
  uint8_t OwnerTrust = trust::Unknown;
  uint8_t Validity = trust::Unknown;
  bool Disabled = false;
};

class TrustDb {
 public:
  // Reads the file; false (and nothing known) when it does not open, is not a regular
  // file, or is not a trust database of version 3. Damaged records are passed over.
  bool Load(const std::string& fileName);
  // The entry of a version 4 key; nothing for a key the database does not hold.
  const TrustEntry* Find(const KeyDigest& fingerprint) const;
  bool Empty() const { return keys_.empty(); }

 private:
  std::unordered_map<std::string, TrustEntry> keys_;
};

// gpg's words for a validity or owner trust value: "unknown", "expired", "undefined",
// "never", "marginal", "full", "ultimate".
std::string TrustValueWord(uint8_t value);

}  // namespace wx
