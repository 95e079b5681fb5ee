// What -ka adds from a key file: the keys of its armored public key blocks, or the file
// itself when it holds none (a binary key file).
#pragma once

#include <string>

namespace wx::pgp {

// Reads path (PgpFailure when it cannot be read) and returns its key packets.
std::string ReadKeyFile(const std::string& path);

}  // namespace wx::pgp
