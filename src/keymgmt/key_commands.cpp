/*
 * Maps a key command to its pick list title, its PGP command and the decision to pause after the
 * run. Nothing is run here; the caller takes the built command, runs it and passes the result to
 * PausesAfter.
 */
#include "keymgmt/key_commands.h"

namespace wx {

// The bracket is left open for the caller, which adds the keyring path and the closing one.
const char* KeyPickTitle(KeyCommand command) {
  switch (command) {
    case KeyCommand::Certify:
      return "Choose key to certify [";
    case KeyCommand::Remove:
      return "Choose key to remove [";
    case KeyCommand::RemoveSignature:
      return "Key to remove sig from [";
    default:
      return nullptr;
  }
}

PgpCommand KeyPgpCommand(KeyCommand command, std::string_view options, std::string_view userId,
                         std::string_view myName) {
  switch (command) {
    case KeyCommand::Generate:
      return GenerateKeyCommand(options);
    case KeyCommand::Certify:
      return CertifyKeyCommand(userId, myName);
    case KeyCommand::Edit:
      return EditUserIdCommand(myName);
    case KeyCommand::Remove:
      return RemoveKeyCommand(options, userId);
    case KeyCommand::View:
      return ViewKeyringCommand();
    case KeyCommand::Fingerprints:
      return ViewFingerprintsCommand();
    case KeyCommand::Check:
      return CheckKeyringCommand();
    case KeyCommand::RemoveSignature:
      return RemoveSignatureCommand(options, userId);
    // Choosing a user ID runs no PGP, so it ends in the empty command below.
    case KeyCommand::SelectUserId:
      break;
  }
  return {};
}

// A result of 1 pauses after Certify but not after Edit, and the commands whose result is not kept
// do not pause here at all.
bool PausesAfter(KeyCommand command, int result) {
  if (!KeepsResult(command)) return false;
  if (command == KeyCommand::Edit) return result != 0 && result != 1;
  return result != 0;
}

}  // namespace wx
