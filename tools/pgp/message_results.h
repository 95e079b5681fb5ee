// What both engines' message commands do around gpg's work: take the one input file
// named, and put the result where it goes, saying where.
#pragma once

#include <string>

#include "command_line.h"

namespace wx::pgp {

// The one file a check or decryption reads; throws PgpFailure for none or more.
const std::string& OnlyInputFile(const CommandLine& c);

// Tells where a signed or encrypted result went (nothing when it went to stdout).
void SayResultFile(const std::string& outName, bool clear, bool armor);

// Puts a recovered plaintext (the file plain, of this run's scratch directory) where -o,
// -f or input's name say (never over input itself), after asking before overwriting, and
// tells its name.
void WritePlaintext(const CommandLine& c, const std::string& input, const std::string& plain);

}  // namespace wx::pgp
