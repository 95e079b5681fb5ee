// Where the user's PGP files are: PGPPATH (or, without one, ~/.pgp, else a GnuPG 2 home
// with a keybox), its config.txt, the two keyrings; on a GnuPG 2 home the keybox and
// gpg.conf's default-key.
#pragma once

#include <string>

#include "command_line.h"

namespace wx::pgp {

struct PgpEnv {
  std::string Dir;      // PGPPATH
  std::string Pubring;  // full paths
  std::string Secring;
  std::string Myname;  // MyName from config.txt, or +myname=
  // Beside a keybox, the PGP 2.x rings used together with it: the PGP directory's
  // pubring.pgp and secring.pgp (any letter case), when one of them is there. Empty in a
  // setup of one kind, and when +pubring= names the keyring.
  std::string ClassicPubring;
  std::string ClassicSecring;

  bool HasBothKinds() const { return !ClassicPubring.empty(); }
};

// Finds name in dir in any letter case; returns dir/name spelled as found, or dir/name.
std::string FindInDir(const std::string& dir, const std::string& name);

// Throws PgpFailure(FileNotFound) when PGPPATH names no directory. Without PGPPATH, a
// ~/.pgp whose rings are there and whose config.txt names no PubRing goes together with
// the GnuPG 2 home's keybox ($GNUPGHOME, else ~/.gnupg) when there is one.
PgpEnv LoadPgpEnv(const CommandLine& c);

std::string ReadFile(const std::string& path);  // throws PgpFailure(FileNotFound)
bool FileExists(const std::string& path);

}  // namespace wx::pgp
