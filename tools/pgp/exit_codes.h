// The exit codes of the PGP 2.6 command line; Wendax turns them into its result messages.
#pragma once

#include <string>

namespace wx::pgp {

enum ExitCode : int {
  kOk = 0,
  kInvalidFile = 1,
  kFileNotFound = 2,
  kUnknownFile = 3,
  kNoBatch = 4,
  kBadArguments = 5,
  kInterrupted = 6,
  kOutOfMemory = 7,
  kKeyGenerationError = 10,
  kKeyDoesNotExist = 11,
  kKeyAddError = 12,
  kKeyExtractError = 13,
  kKeyEditError = 14,
  kKeyViewError = 15,
  kKeyRemoveError = 16,
  kKeyCheckError = 17,
  kKeySignatureError = 18,
  kSignatureRemoveError = 19,
  kSignatureError = 20,
  kRsaEncryptError = 21,
  kEncryptionError = 22,
  kSignatureCheckError = 30,
  kRsaDecryptError = 31,
  kDecryptError = 32,
  // The GnuPG 2 engine's own.
  kMixedKeys = 24,       // recipients need both gpg1 and gpg: neither can encrypt to all
  kGnupg2Missing = 40,   // the keybox needs gpg, which is not installed
  kGnupg2Failed = 41,    // gpg refused the home or keybox, hung, or died
};

// Ends an operation early with a code; main() prints the text and cleans up.
struct PgpFailure {
  ExitCode code;
  std::string text;
};

}  // namespace wx::pgp
