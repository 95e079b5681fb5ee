/*
 * Turns an operation's result into the text the user sees, with an empty string for nothing to
 * show. The kind of result decides the path: a PGP exit code is looked up among wendax-pgp's own
 * codes first and then in the common table, an editor's exit code in the common table alone.
 * Collar results have fixed texts.
 */
#include "control/result_messages.h"

#include <map>

namespace wx {

namespace {

// PGP's exit codes; the editor's go through the same table.
std::string PgpExitMessage(int code) {
  static const std::map<int, const char*> messages = {
      {1, "PGP: Invalid file"},
      {2, "PGP: File not found"},
      {3, "PGP: Unknown file"},
      {4, "PGP: No batch"},
      {5, "PGP: Bad arguments"},
      {6, "PGP: Interrupt"},
      {7, "PGP: Out of memory"},
      {10, "PGP Keyring Error: Error generating key"},
      {11, "PGP Keyring Error: Key does not exist"},
      {12, "PGP Keyring Error: Could not add key"},
      {13, "PGP Keyring Error: Could not extract key"},
      {14, "PGP Keyring Error: Edit error"},
      {15, "PGP Keyring Error: View error"},
      {16, "PGP Keyring Error: Remove error"},
      {17, "PGP Keyring Error: Check error"},
      {18, "PGP Keyring Error: Signature error"},
      {19, "PGP Keyring Error: Signature removal error"},
      {20, "PGP Encode error: Signature error"},
      {21, "PGP Encode error: RSA_encrypt error"},
      {22, "PGP Encode error: Encryption error"},
      {23, "PGP Encode error: Compress error"},
      {30, "PGP Decode error: Signature check error"},
      {31, "PGP Decode error: RSA_decrypt error"},
      {32, "PGP Decode error: Decrypt error"},
      {33, "PGP Decode error: Decompress error"},
  };
  // A code without an entry gives an empty string; that covers 0, so a successful exit shows
  // nothing.
  const auto it = messages.find(code);
  return it != messages.end() ? it->second : std::string();
}

// The codes of wendax-pgp's own (24, 50 to 59: see its exit_codes.h), which a PGP 2.x
// program never gives and an editor's exit code does not mean.
std::string WendaxPgpMessage(int code) {
  // No code stands in both tables. One added to both would show this text for PGP and the other
  // for an editor.
  static const std::map<int, const char*> messages = {
      {24, "PGP Encode error: PGP 2.x keys and newer keys cannot share a message"},
      {50, "PGP: gpg (GnuPG 2) is not installed"},
      {51, "PGP: gpg refused the GnuPG home or failed"},
      {52, "PGP Encode error: a recipient's key was declined"},
      {53, "PGP Encode error: a recipient's key is expired or revoked"},
      {54, "PGP: a key ID names more than one key"},
  };
  const auto it = messages.find(code);
  // For example, 24 is found here, while 21 falls through to "PGP Encode error: RSA_encrypt
  // error".
  return it != messages.end() ? it->second : PgpExitMessage(code);
}

}  // namespace

std::string ResultMessage(const OperationResult& result) {
  switch (result.Which()) {
    case OperationResult::Kind::PgpExit:
      return WendaxPgpMessage(result.ExitCode());
    case OperationResult::Kind::EditorExit:
      // An editor that exits with 24 shows nothing, since that code is only in the other table.
      return PgpExitMessage(result.ExitCode());
    case OperationResult::Kind::Collar:
      switch (result.CollarKind()) {
        case CollarOutcome::NoClearsig:
          return "Collar error: Clearsig not found";
        case CollarOutcome::NotCollared:
          return "Collar error: Message not collared";
      }
      return {};
    // The silent kinds are named instead of left to a default, so that a compiler's switch warning
    // can point out a new kind that has no case.
    case OperationResult::Kind::Ok:
    case OperationResult::Kind::Cancelled:
    case OperationResult::Kind::Reported:
      return {};
  }
  return {};
}

}  // namespace wx
