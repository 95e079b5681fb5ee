// The state of the first signed block of a file, in one machine-readable line, for a
// program that shows it at a glance (Wendax's start screen): the check and the trust rules
// of checking the file, on the same engine, but without a word on the terminal, without a
// question, and without rebuilding GnuPG's trustdb under the user.
//
//   wendax-pgp --signature-status          prints the line's format: SignatureStatusFormat
//   wendax-pgp --signature-status FILE     prints one line:
//       SIGSTATUS STATE KEYID VALIDITY USERID
// STATE is GOODSIG, EXPKEYSIG (good, the key has expired), REVKEYSIG (good, the key or the
// signing subkey has been revoked), EXPSIG (good, the signature has expired), BAD, NOKEY
// (no public key: KEYID is the signature's), NONE (no signed block: nothing to show) or
// UNCHECKED (the check could not decide). KEYID is 16 hexadecimal digits or "-"; VALIDITY
// the signer key's validity letter (u and f: valid) or "-"; USERID the signer's first
// user ID as the keyring holds it, each byte below 0x20, 0x7F and "%" as %XX.
#pragma once

#include <string>

namespace wx::pgp {

class Engine;
class EngineSet;
struct GpgResult;
struct Key;

inline constexpr char SignatureStatusFormat[] = "wendax-pgp signature-status 1";

// The line for a check's result (r: the engine's Decrypt of the block); signer is the
// signer's key when the keyring holds it, validity its validity letter, and trustCurrent
// false when the engine's validity may be out of date.
std::string SignatureStatusLine(const GpgResult& r, const Key* signer, char validity,
                                bool trustCurrent);
// The line for no signed block, or for a check that could not be made.
std::string SignatureStatusLine(const char* state);

// Checks the first signed block of the one file on the command line; prints the line.
int DoSignatureStatus(EngineSet& set);

}  // namespace wx::pgp
