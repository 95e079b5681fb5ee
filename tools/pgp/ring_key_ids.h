// The key IDs a PGP 2.x ring holds, read here without running gpg1: routing a message
// between the two kinds of a setup asks only whether one ring holds a few key IDs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wx::pgp {

// Which of ids (16 upper-case hexadecimal digits each) are the key ID of a key or subkey
// of the ring at path: held[i] for ids[i]. An absent ring holds none. nullopt when the
// ring is not a regular file, is damaged, or holds a key whose ID is not read here (an
// old key of an algorithm other than RSA, a version unknown here): the engine's own
// listing then gives the answer, or tells what is wrong with the ring.
std::optional<std::vector<bool>> RingHoldsKeyIds(const std::string& path,
                                                 const std::vector<std::string>& ids);

// Whether a key of the ring at path may be one that a name of wanted takes by PGP's rule
// (KeyMatches): a user ID holding the name (a-z without case), a key or subkey ID ending
// in its digits, any key for a whole fingerprint. False only when no key can be; nullopt
// as above.
std::optional<bool> RingMayHold(const std::string& path, const std::vector<std::string>& wanted);

}  // namespace wx::pgp
