// The exit codes of the PGP 2.6 command line; Wendax turns them into its result messages.
// The rule: codes 1 to 33 are PGP 2.6's own and mean what they meant there; every code of
// wendax-pgp's own is 24 or lies from 50 to 59, so that none is a code Wendax gives its own
// results (40 and 41, the collar errors; 100, reported; -1, PGP not started).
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
  // wendax-pgp's own.
  MixedKeys = 24,          // recipients need both gpg1 and gpg: neither can encrypt to all
  Gnupg2Missing = 50,      // the keybox needs gpg, which is not installed
  EngineFailed = 51,       // gpg refused the home or keybox; gpg or gpg1 hung, or died
  RecipientDeclined = 52,  // a recipient's key is not valid, and was not accepted
  RecipientUnusable = 53,  // a recipient's key is expired, revoked or disabled
  AmbiguousKeyId = 54,     // a key ID names more than one key of the keyring
};

// Ends an operation early with a code; main() prints the text and cleans up.
struct PgpFailure {
  ExitCode Code;
  std::string Text;
};

}  // namespace wx::pgp
