// The key blocks of a PGP 2.x ring that a few gpg patterns can name, picked out of the
// ring in one pass: gpg1 then lists a ring of those keys alone instead of searching a
// ring of 100,000 (its search reads every key, whatever it looks for).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::pgp {

// The bytes of every key block (the key packet up to the next key) of the ring at path
// that one of the patterns may name, in ring order: "0x" and 8 or 16 hexadecimal digits
// (the end of the key ID of the key or of a subkey), "0x" and 40 (a fingerprint), "*"
// and printable text (a part of a user ID, in either case). More may come than gpg1's
// search would take, never fewer. nullopt when a pattern is of another form or a block
// holds a revocation issued by another key (whether it holds takes the whole ring).
// pass tells whether the whole ring was read, and what damage stopped the read.
struct RingPass {
  bool Whole = false;
  std::string Error;  // as the walk over the ring in memory says it
  uint64_t ErrorOffset = 0;
};
std::optional<std::string> KeyBlocksNamed(const std::string& path,
                                          const std::vector<std::string>& patterns,
                                          RingPass& pass);

}  // namespace wx::pgp
