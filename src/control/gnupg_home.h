// A user of today has no PGP directory, only a GnuPG 2 home (~/.gnupg, or $GNUPGHOME)
// with its keybox. Such a home serves as the PGP directory would: wendax-pgp is the PGP
// program (the one beside our executable, else the first on PATH), the keybox the public
// keyring, and MyName comes from gpg.conf's default-key, else from the only secret key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wx {

// The GnuPG 2 home that stands in for the PGP directory: pgpPath itself when it names a
// directory holding a keybox (pubring.kbx) and no PGP program, or, when pgpPath is
// unset or empty, $GNUPGHOME (else home/.gnupg) when it holds a keybox. nullopt when
// there is none (a PGP directory, or nothing at all).
std::optional<std::string> GnupgHomeInUse(const char* pgpPath, const char* gnupgHome,
                                          const std::string& home);

// The keybox of a home, when the file is one (by its content).
std::string HomeKeybox(const std::string& home);

// The last default-key of the home's gpg.conf, as written; "" when there is none.
std::string DefaultKeyOf(const std::string& home);

// default-key as MyName: a key ID or fingerprint (hex, with or without 0x) becomes the
// 0x form of its last 16 digits (what wendax-pgp's -u matches); a name stays as it is.
std::string MyNameOfDefaultKey(const std::string& defaultKey);

// The primary user IDs of the home's usable secret keys (not revoked, not expired at now).
std::vector<std::string> SecretKeyNames(const std::string& home, uint32_t now);

// wendax-pgp beside the executable (exeDir ends with "/"), else the first executable one
// in the directories of path (PATH); "" when there is none.
std::string FindWendaxPgp(const std::string& exeDir, const char* path);

}  // namespace wx
