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
};

// Finds name in dir in any letter case; returns dir/name spelled as found, or dir/name.
std::string FindInDir(const std::string& dir, const std::string& name);

// Throws PgpFailure(FileNotFound) when PGPPATH names no directory.
PgpEnv LoadPgpEnv(const CommandLine& c);

std::string ReadFile(const std::string& path);  // throws PgpFailure(FileNotFound)
bool FileExists(const std::string& path);

}  // namespace wx::pgp
