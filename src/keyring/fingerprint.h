// Key fingerprints, read back from the keyring: of a PGP 2.x key the MD5 digest of the
// modulus n followed by the public exponent e, both as stored in the key packet; of an
// OpenPGP key the SHA-1 (version 4) or SHA-256 (versions 5 and 6) digest of its public
// part.
#pragma once

#include <optional>
#include <string>

#include "keyring/key_list.h"
#include "openpgp/md5.h"
#include "openpgp/openpgp_key.h"

namespace wx {

// The digest of the entry's key, or nothing when the keyring does not open. Only what the
// key packet holds is hashed: n and e are cut at the end of its body, however large a bit
// count it claims. A keyring that ends inside that body is a fatal read error.
std::optional<Md5Digest> KeyFingerprint(const std::string& keyringFile, const KeyEntry& entry);

// The fingerprint of an OpenPGP entry; nothing for other entries, a keyring that does not
// open, or a key packet that no longer parses. (KeyFingerprint gives nothing for them.)
std::optional<KeyDigest> OpenPgpKeyFingerprint(const std::string& keyringFile,
                                               const KeyEntry& entry);

// Fills entry.Fingerprint (32 digits in pairs for a PGP 2.x key, 40 or 64 in groups of
// four for an OpenPGP one) with the formatted fingerprint unless it holds one already (it
// is computed once per filling of the list). A keyring that does not open leaves it empty.
void ComputeFingerprint(const std::string& keyringFile, KeyEntry& entry);

}  // namespace wx
