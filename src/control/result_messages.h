// The messages the main loop shows for an operation's PgpResult: PGP's exit codes, the
// collar codes 40 and 41; 100 means the operation has reported by itself.
#pragma once

#include <string>

namespace wx {

namespace pgp_result {
constexpr int NotStarted = -1;
constexpr int ClearsigNotFound = 40;
constexpr int NotCollared = 41;
constexpr int Reported = 100;
}  // namespace pgp_result

// The text for code, empty when nothing is to be shown.
std::string PgpResultMessage(int code);

}  // namespace wx
