// The keys of a --with-colons key listing, as gpg1 and gpg both write it.
#pragma once

#include <string>
#include <vector>

#include "keys.h"

namespace wx::pgp {

// Keys in listing order with their primary fingerprint and, per user ID, its signatures;
// subkeys are passed over. Revocation signatures count as signatures only when
// withRevocations is set.
std::vector<Key> ParseColonListing(const std::string& listing, bool withRevocations);

}  // namespace wx::pgp
