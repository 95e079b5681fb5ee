// The start screen's line that names the person the message is to, as its header gives
// them ("■ Addressee: Joe Sysop <2:999/5>"), cut to the room left of the main menu.
#pragma once

#include <string>

#include "message/addressee.h"
#include "ui/console.h"

namespace wx {

// The line, or empty when the header names nobody.
std::string AddresseeLine(const Addressee& addressee);
// The same in its own characters for a name some of whose characters have no code page
// 437 form, cut to the same cells (a double-width character never split); empty for any
// other addressee, whose line AddresseeLine gives.
std::u32string AddresseeLineChars(const Addressee& addressee);

// Writes the line for the message file, when its header names someone.
void WriteAddresseeLine(Console& con, const std::string& messageFile);

}  // namespace wx
