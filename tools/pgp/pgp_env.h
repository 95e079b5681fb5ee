// Where the user's PGP files are: PGPPATH, its config.txt, the two keyrings.
#pragma once

#include <string>

#include "command_line.h"

namespace wx::pgp {

struct PgpEnv {
  std::string dir;      // PGPPATH
  std::string pubring;  // full paths
  std::string secring;
  std::string myname;  // MyName from config.txt, or +myname=
};

// Finds name in dir in any letter case; returns dir/name spelled as found, or dir/name.
std::string FindInDir(const std::string& dir, const std::string& name);

// Throws PgpFailure(FileNotFound) when PGPPATH names no directory.
PgpEnv LoadPgpEnv(const CommandLine& c);

std::string ReadFile(const std::string& path);  // throws PgpFailure(FileNotFound)
bool FileExists(const std::string& path);

}  // namespace wx::pgp
