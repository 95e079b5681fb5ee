// What the key list keeps of an OpenPGP key's judged certificate (openpgp/certificate.h):
// the name it is shown by, the marks of revoked user IDs, whether and till when it can
// encrypt. PGP 2.x keys keep their own rules and are never marked.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_list.h"
#include "openpgp/certificate.h"

namespace wx {

// Fills an OpenPGP entry: the primary user ID first (in code page 437 form, cut to
// MaxKeyText), then the others in file order; revocation, expiry, usage, the number of
// subkeys, and whether it can encrypt when its subkeys were judged (or it has none).
void ApplyCertificate(KeyEntry& entry, const Certificate& cert, bool subkeysJudged);

// Judges the subkeys of an entry read without their signatures (the keyring reader
// leaves them to when the key is to encrypt: most keys of a long list never are), from
// its keyring; once per filling of the list. Nothing for a PGP 2.x key.
void JudgeEncryption(const std::string& keyringFile, KeyEntry& entry, uint32_t now);

// The user ID to hand PGP for the entry's primary one: its bytes as the key holds them.
const std::string& PgpUserId(const KeyEntry& entry);

// The primary user ID in its own characters when it is UTF-8 (openpgp/user_id_text.h);
// empty when the screens show it as its code page 437 bytes (UserId), as PGP 2.x keys'.
std::u32string UserIdChars(const KeyEntry& entry);

// Why no message can be encrypted to the key at now (after JudgeEncryption) ("revoked", "expired on
// 2022/07/06", "no encryption subkey", "encryption subkey expired on 2022/07/06"); empty when one
// can (always for a PGP 2.x key, which PGP itself judges).
std::string EncryptRefusal(const KeyEntry& entry, uint32_t now);

// The notice that refuses a recipient before PGP runs: "Key 0x1234ABCD (User ID) cannot
// encrypt: expired on 2022/07/06"; empty when the key can encrypt.
std::string EncryptRefusalText(const KeyEntry& entry, uint32_t now);

// Whether the key is revoked or expired at now (an OpenPGP key only).
bool KeyIsDead(const KeyEntry& entry, uint32_t now);

}  // namespace wx
