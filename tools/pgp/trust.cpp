/*
 * Decides whether the chosen recipients may be encrypted to, going by the validity letter the
 * engine gives each key. ConfirmRecipients first rejects keys that Unusable has a reason against,
 * then has the user confirm those IsValid does not accept. A refusal is thrown as PgpFailure, so a
 * normal return means no recipient was refused.
 */
#include "trust.h"

#include "engine.h"
#include "exit_codes.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// Why a recipient cannot be used at all, or empty.
const char* Unusable(char validity) {
  switch (validity) {
    case 'e':
      return "has expired";
    case 'r':
      return "has been revoked";
    case 'd':
      return "is disabled";
    case 'i':
      return "is invalid (no valid self-signature)";
    default:
      return "";
  }
}

}  // namespace

bool IsValid(char validity) {
  return validity == 'u' || validity == 'f';
}

std::string NotCertifiedWarning(const std::string& userId) {
  return "\nWARNING:  Because this public key is not certified with a trusted signature, it is "
         "not known with high confidence that this public key actually belongs to: \"" +
         userId + "\".\n";
}

bool ConfirmRecipients(Engine& e, const std::vector<const Key*>& recipients) {
  // The whole list is checked before the first question, so nobody confirms one key only to fail
  // on another.
  for (const Key* k : recipients) {
    const char* why = Unusable(e.Validity(*k));
    if (*why) {
      throw PgpFailure{RecipientUnusable, "The key of \"" + k->FirstUserId() + "\" (key ID " +
                                              k->ShortId() + ") " + why +
                                              "; it cannot be used to encrypt.\nEncryption error"};
    }
  }
  bool accepted = false;
  for (const Key* k : recipients) {
    if (IsValid(e.Validity(*k))) continue;
    Say(NotCertifiedWarning(k->FirstUserId()));
    // +force overwrites files; it does not vouch for a key.
    CommandLine asked = e.Cmd();
    // AskYesNo answers yes at once when Force is set, so the question goes out with a copy that
    // has it cleared.
    asked.Force = false;
    if (e.Cmd().Batchmode ||
        !AskYesNo(asked, "\nAre you sure you want to use this public key (y/N)? ", false)) {
      throw PgpFailure{RecipientDeclined,
                       "The key of \"" + k->FirstUserId() + "\" (key ID " + k->ShortId() +
                           ") was not accepted; nothing was encrypted.\nEncryption error"};
    }
    accepted = true;
  }
  // False means no confirmation was needed, as with an empty list.
  return accepted;
}

}  // namespace wx::pgp
