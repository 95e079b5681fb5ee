// Collared messages hide PGP's clear-sign begin line behind ">PGP-Collar<" and keep the
// signature block in ^APGP kludge lines, out of sight of readers that hide kludges.
// Uncollaring gives back the clear-signed text line for line.
#pragma once

#include <cstdint>
#include <string>

#include "message/message_files.h"

namespace wx {

inline constexpr int16_t kCollarNoClearsig = 40;   // nothing to collar
inline constexpr int16_t kCollarNotCollared = 41;  // nothing to uncollar
inline constexpr char kCollarMarker[] = ">PGP-Collar<";

// Code 0 when the message was rewritten, 40 / 41 when there was nothing to do (the
// message untouched). A failed rewrite leaves the message as it was and carries the
// MessageBox text with code 100, so that no second message follows it.
MessageResult Collar(const std::string& message_file);
MessageResult Uncollar(const std::string& message_file);

// Whether a line starts with the clear-sign begin line or the collar marker.
bool IsSignedMessage(const std::string& file);

}  // namespace wx
