// The plain case of Sign and Encrypt in a GnuPG home, judged here without running gpg:
// the keybox is read whole, each name takes exactly one key by PGP's rule, and that key
// is valid by the trustdb as gpg last computed it (full or ultimate, neither expired,
// revoked nor disabled, able to do what it is taken for). Anything else is left to gpg's
// listing, so that what the user is told stays what gpg says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keys.h"
#include "openpgp/byte_file.h"
#include "openpgp/keybox.h"

namespace wx::pgp {

// The keys the names take, as gpg's listing of them would give them (the public or, for
// secret, the secret listing); nullopt when it is not the plain case.
// file is the home's keybox, scan its keyblocks, read whole.
std::optional<std::vector<Key>> JudgedHere(const std::string& home, ByteReader& file,
                                           const KeyboxScan& scan,
                                           const std::vector<std::string>& wanted, bool secret,
                                           uint32_t now);

}  // namespace wx::pgp
