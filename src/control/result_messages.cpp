#include "control/result_messages.h"

#include <map>

namespace wx {

std::string PgpResultMessage(int code) {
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
      {24, "PGP Encode error: PGP 2.x keys and newer keys cannot share a message"},
      {30, "PGP Decode error: Signature check error"},
      {31, "PGP Decode error: RSA_decrypt error"},
      {32, "PGP Decode error: Decrypt error"},
      {33, "PGP Decode error: Decompress error"},
      {40, "Collar error: Clearsig not found"},
      {41, "Collar error: Message not collared"},
      // wendax-pgp's own codes (24 and 50 to 59), clear of the collar codes above.
      {50, "PGP: gpg (GnuPG 2) is not installed"},
      {51, "PGP: gpg refused the GnuPG home or failed"},
      {52, "PGP Encode error: a recipient's key was declined"},
      {53, "PGP Encode error: a recipient's key is expired or revoked"},
      {54, "PGP: a key ID names more than one key"},
  };
  const auto it = messages.find(code);
  return it != messages.end() ? it->second : std::string();
}

}  // namespace wx
