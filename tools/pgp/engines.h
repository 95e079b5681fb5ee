// The GnuPG programs wendax-pgp can have do the cryptography, as --version reports them.
#pragma once

#include <string>
#include <vector>

namespace wx::pgp {

struct EngineVersion {
  std::string Program;  // "gpg1", "gpg"
  std::string Version;  // "1.4.23"; empty when the program is not there
};

// Asks each program for its version through its machine interface (--with-colons
// --list-config), in a scratch home of its own that is removed afterwards.
std::vector<EngineVersion> FindEngines();

}  // namespace wx::pgp
