// The exit codes of the PGP 2.6 command line; Wendax turns them into its result messages.
#pragma once

#include <string>

namespace wx::pgp {

enum ExitCode : int {
  Ok = 0,
  InvalidFile = 1,
  FileNotFound = 2,
  UnknownFile = 3,
  NoBatch = 4,
  BadArguments = 5,
  InterruptedByUser = 6,
  OutOfMemory = 7,
  KeyGenerationError = 10,
  KeyDoesNotExist = 11,
  KeyAddError = 12,
  KeyExtractError = 13,
  KeyEditError = 14,
  KeyViewError = 15,
  KeyRemoveError = 16,
  KeyCheckError = 17,
  KeySignatureError = 18,
  SignatureRemoveError = 19,
  SignatureError = 20,
  RsaEncryptError = 21,
  EncryptionError = 22,
  SignatureCheckError = 30,
  RsaDecryptError = 31,
  DecryptError = 32,
  // The GnuPG 2 engine's own.
  MixedKeys = 24,       // recipients need both gpg1 and gpg: neither can encrypt to all
  Gnupg2Missing = 40,   // the keybox needs gpg, which is not installed
  EngineFailed = 41,    // gpg refused the home or keybox; gpg or gpg1 hung, or died
};

// Ends an operation early with a code; main() prints the text and cleans up.
struct PgpFailure {
  ExitCode Code;
  std::string Text;
};

}  // namespace wx::pgp
