// What a PGP 2.x public ring holds beside one key, read from the ring itself in one pass
// (gpg1 would list every key of it to tell): the legitimacy PGP 2.6 stored in the trust
// packet after each of the key's user IDs, and the key IDs its signatures name as their
// issuers. Nothing here is verified: an issuer is a claim until gpg1 has checked it.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace wx::pgp {

struct RingKeyTrust {
  bool Found = false;
  int Legitimacy = 0;             // the highest of the trust packets' low two bits (3 complete)
  std::set<std::string> Issuers;  // 16 upper-case hexadecimal digits each
};

// The key of this fingerprint (32 digits of a version-3 key, 40 of version 4) and
// creation time in the ring at path; of a key the ring holds twice, the last one.
RingKeyTrust ReadRingKeyTrust(const std::string& path, const std::string& fingerprint,
                              uint32_t created);

}  // namespace wx::pgp
