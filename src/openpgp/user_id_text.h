// The text of a user ID. OpenPGP user IDs are UTF-8; PGP 2.x wrote its user IDs in the
// DOS code page (437) of its day. The rule that tells them apart: a user ID of a key of
// version 4 or later that is valid UTF-8 and holds at least one multi-byte sequence is
// UTF-8; any other (every PGP 2.x user ID, and bytes that are not valid UTF-8) is taken as
// code page 437, byte for byte, as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

bool IsUtf8UserId(std::string_view raw, uint8_t keyVersion);

// The user ID as Unicode characters, by the rule above.
std::u32string DecodeUserId(std::string_view raw, uint8_t keyVersion);

// The characters in code page 437, as the screen shows them today: each in its code page
// 437 form where there is one, "?" otherwise. A text of code page 437 stays as it is.
std::string UserIdCp437(std::string_view raw, uint8_t keyVersion);

// The characters a screen shows for a UTF-8 user ID (by the rule above): its own, each
// control character (C0, DEL, C1) as "?". Empty for any other user ID, which the screens
// show as the code page 437 bytes they always showed.
std::u32string Utf8UserIdChars(std::string_view raw, uint8_t keyVersion);

}  // namespace wx
