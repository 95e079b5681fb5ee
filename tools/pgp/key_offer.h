// -ka's dialogue over each key a file offers, the same on both engines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "keys.h"

namespace wx::pgp {

// Shows k, and when the ring has no such key (present false) warns of every key of
// existing that shares its short key ID, then asks whether k goes into ring. True when the
// user wants it. shown makes a listing safe for the screen.
bool OfferKey(const CommandLine& c, const Key& k, bool present, const std::vector<Key>& existing,
              const std::string& ring, const std::function<std::string(std::string)>& shown);

// "Keyring add: N new key(s) added to 'ring'."
std::string KeysAddedLine(size_t count, const std::string& ring);

}  // namespace wx::pgp
