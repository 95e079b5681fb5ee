// An OpenPGP key's whole certificate read back from its keyring for the key details: its
// user IDs and subkeys in full (the list keeps only what its rows need).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keyring/key_list.h"
#include "openpgp/certificate.h"

namespace wx {

// The certificate of the entry's keyblock (up to the next primary key, or the end of its
// keybox blob), judged at now; nothing for a PGP 2.x entry, a keyring that does not open
// or a key packet that is no longer the entry's. A keyring that ends inside a packet
// ends the certificate there.
std::optional<Certificate> ReadCertificate(const std::string& keyringFile, const KeyEntry& entry,
                                           uint32_t now);

}  // namespace wx
