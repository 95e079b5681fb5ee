// A user ID where PGP's command line takes one. A key's maker chooses its user ID, so one
// that begins with "-" would reach PGP as an option ("-o x" naming an output file); such
// a key goes to PGP by its key ID instead, "0x" and its hexadecimal digits, which PGP
// takes wherever it takes a user ID.
#pragma once

#include <string>
#include <string_view>

#include "keyring/key_list.h"
#include "support/pgp_environment.h"

namespace wx {

bool LooksLikeOption(std::string_view userId);

// "0x" and eight digits; four with PGPVERSION 2.3, whose keyrings the list holds with
// 16-bit key IDs.
std::string KeyIdArgument(const KeyEntry& key, std::string_view pgpVersion);

// The key's user ID, or its key ID when the user ID looks like an option.
std::string UserIdArgument(const KeyEntry& key, std::string_view pgpVersion);

// MyName for PGP: as it stands, unless it looks like an option; then the key ID of the
// secret key whose user ID it is (Alt-S takes MyName from there), else of the first one
// holding it. A name that no secret key holds stays as it is: it is the user's own
// setting, and PGP then reports that it finds no such key.
std::string MyNameArgument(const PgpEnvironment& env, std::string_view pgpVersion);

}  // namespace wx
