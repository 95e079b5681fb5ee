// Key extracts: the packets of public keys copied out of a keyring into key.pgp or
// tmpkeys.pgp (trust packets left out), each then armored into key.asc or tmpkeys.asc.
// The callers tell the user what was written; failed file operations are fatal errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "openpgp/byte_file.h"

namespace wx {

constexpr char KeyPgpName[] = "key.pgp";
constexpr char KeyAscName[] = "key.asc";
constexpr char TmpKeysPgpName[] = "tmpkeys.pgp";
constexpr char TmpKeysAscName[] = "tmpkeys.asc";

struct ExtractSetup {
  std::string Directory;     // where the extracts are written; empty: the current directory
  std::string PgpVersion;    // for the armor's "Version: " line
  std::string PgpDirectory;  // holds PUBRING.PGP when no keyring path is given
};

// The public keyring: pubringPath, first set to PUBRING.PGP in the PGP directory when it
// is empty (and kept so).
const std::string& FixPublicKeyring(std::string& pubringPath, const std::string& pgpDirectory);

// Copies every entry among 1..count whose UserId equals userId byte for byte, in list
// order, from the public keyring to key.pgp and armors it to key.asc. No match writes an
// empty key.pgp. Returns the number of keys written.
KeyNumber ExtractKey(const KeyList& list, std::string_view userId, KeyNumber count,
                    std::string& pubringPath, const ExtractSetup& setup);

// Copies the tagged keys among 1..count, in list order, from keyringName (empty: the
// PGP directory's PUBRING.PGP) to tmpkeys.pgp, or key current when none is tagged; then
// armors it to tmpkeys.asc. A current key that is not in the list is not written.
// Returns the number of keys written.
KeyNumber ExtractTaggedKeys(const KeyList& list, const KeyTags& tags, const std::string& keyringName,
                            KeyNumber count, KeyNumber current, const ExtractSetup& setup);

// The key packet at entry.FilePos and the user ID, signature, subkey and photo ID
// packets after it, each with its header as it stands, up to the next key packet or the
// end of the keyring (of a keybox: of its keyblock). Trust packets stay behind.
void CopyKeyPackets(ByteReader& keyring, ByteWriter& out, const KeyEntry& entry);

// The CTB, then length in as many bytes as the CTB's length type gives (none for type 3).
void WritePacketHeader(ByteWriter& out, uint32_t length, uint8_t ctb);

// Exactly count bytes from the input's position, in pieces of at most 2048 bytes.
void CopyBytes(ByteReader& in, ByteWriter& out, uint32_t count);

}  // namespace wx
