// Key fingerprints of PGP 2.x: the MD5 digest of the modulus n followed by the public
// exponent e, both as stored in the key packet, read back from the keyring.
#pragma once

#include <optional>
#include <string>

#include "keyring/key_list.h"
#include "keyring/md5.h"

namespace wx {

// The digest of the entry's key, or nothing when the keyring does not open. Only what the
// key packet holds is hashed: n and e are cut at the end of its body, however large a bit
// count it claims. A keyring that ends inside that body is a fatal read error.
std::optional<Md5Digest> KeyFingerprint(const std::string& keyringFile, const KeyEntry& entry);

// Fills entry.Fingerprint with the formatted fingerprint unless it holds one already (it
// is computed once per filling of the list). A keyring that does not open leaves it empty.
void ComputeFingerprint(const std::string& keyringFile, KeyEntry& entry);

}  // namespace wx
