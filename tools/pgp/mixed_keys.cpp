/*
 * Sorts the recipients' key lines into two lists by key version, and throws with both lists unless
 * one of them is empty.
 */
#include "mixed_keys.h"

#include "exit_codes.h"

namespace wx::pgp {

void RefuseMixedRecipients(const std::vector<const Key*>& recipients) {
  std::string oldKeys, newKeys;
  for (const Key* k : recipients) {
    std::string& list = k->IsVersion3() ? oldKeys : newKeys;
    list += "  " + KeyLine(*k) + "\n";
  }
  if (oldKeys.empty() || newKeys.empty()) return;
  std::string text =
      "Cannot encrypt to PGP 2.x keys and newer keys in one message: a PGP 2.x program\n"
      "could not read it. Encrypt once for each kind.\nPGP 2.x keys:\n" +
      oldKeys + "Newer keys:\n" + newKeys + "Encryption error";
  // The key lines carry user IDs from the keyring, so control characters are masked before they
  // can act on the terminal.
  for (char& ch : text) {
    if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F) ch = '?';
  }
  throw PgpFailure{MixedKeys, text};
}

}  // namespace wx::pgp
