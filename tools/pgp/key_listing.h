// The key listings of -kv and -kc and what the key commands of both engines share in
// finding the key a command names.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "keys.h"

namespace wx::pgp {

inline constexpr char ListHeader[] = "Type bits/keyID    Date       User ID\n";

// The first key PGP's user ID match picks, or nullptr.
const Key* FindKey(const std::vector<Key>& keys, const std::string& wanted);

// The user ID of a command that works on one key (its first argument); throws
// PgpFailure when there is none or it is empty.
std::string NeedUserId(const CommandLine& c, const char* what);

// A key as -kv lists it: the key line, the fingerprint when asked for, further user IDs.
std::string KeyListingEntry(const Key& k, bool fingerprint, const char* type = "pub");

// A key as -kc lists it: each user ID with its signatures and their verdicts; bad counts
// the bad signatures.
std::string CheckedKeyEntry(const Key& k, int& bad);

// "N matching keys found." and, when there are any, the number of bad signatures.
std::string MatchSummary(int count, int bad);

}  // namespace wx::pgp
