// Texts shown for a key: creation date and time (UTC), the fingerprint pairs, the trust
// word and the size grade of the key details.
#pragma once

#include <cstdint>
#include <string>

#include "openpgp/md5.h"

namespace wx {

// "YYYY/MM/DD" of a creation time in seconds since 1970-01-01 00:00 UTC.
std::string FormatKeyDate(uint32_t created);
// "HH:MM:SS" of the same.
std::string FormatKeyTime(uint32_t created);
// A blank and two upper-case digits per byte, one more blank after the eighth: 49 chars.
std::string FormatFingerprint(const Md5Digest& digest);
// The owner trust word of a trust byte ("undefined" ... "ultimate"), with
// " (key is also on secret keyring)" for level 7 when bit 7 is set.
std::string TrustWord(uint8_t trust);
// What follows " bits": PGP's grade words for 512, 768 and 1024 bits, else nothing.
std::string SizeGrade(uint16_t bits);

}  // namespace wx
