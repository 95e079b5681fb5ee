// The keygrip of an OpenPGP key: the name under which GnuPG 2 keeps its secret part
// (private-keys-v1.d/KEYGRIP.key). Computed by libgcrypt, as gpg computes it, from an
// S-expression of the key's public numbers.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "openpgp/openpgp_key.h"

namespace wx {

using Keygrip = std::array<uint8_t, 20>;

// Nothing for a key whose numbers were not read or whose algorithm gpg makes no keygrip
// of here.
std::optional<Keygrip> KeyKeygrip(const OpenPgpKey& key);

// 40 upper-case hexadecimal digits, as the file names have them.
std::string KeygripHex(const Keygrip& grip);

}  // namespace wx
