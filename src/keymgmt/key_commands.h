// The key management menu's PGP commands: the argument line, title and pause of each,
// and which of them act on a key picked from the public keyring first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pgprun/pgp_command.h"

namespace wx {

enum class KeyCommand : uint16_t {
  Generate = 1,
  Certify,
  Edit,
  Remove,
  View,
  Fingerprints,
  Check,
  RemoveSignature,
  SelectUserId,
};

// The pick list's title before the PUBRING path and "]", or nullptr when the command
// picks no key.
const char* KeyPickTitle(KeyCommand command);

// The command's PGP run; options is the stored PGPOPTIONS value, userId the picked key's
// user ID (Certify, Remove, Remove signature), myName MyName (Certify, Edit).
PgpCommand KeyPgpCommand(KeyCommand command, std::string_view options, std::string_view userId,
                         std::string_view myName);

// Whether PGP's output stays on the screen with "Press any key" after a run that ended
// with result.
bool PausesAfter(KeyCommand command, int result);

// Certify and Edit run PGP in light grey and flush the keyboard afterwards.
inline bool AsksTheUser(KeyCommand command) {
  return command == KeyCommand::Certify || command == KeyCommand::Edit;
}

// View, Fingerprints and Check: PGP's result is not kept.
inline bool KeepsResult(KeyCommand command) {
  return command != KeyCommand::View && command != KeyCommand::Fingerprints &&
         command != KeyCommand::Check;
}

}  // namespace wx
