#include "mixed_keys.h"

#include "exit_codes.h"

namespace wx::pgp {

void RefuseMixedRecipients(const std::vector<const Key*>& recipients) {
  std::string old_keys, new_keys;
  for (const Key* k : recipients) {
    std::string& list = k->IsVersion3() ? old_keys : new_keys;
    list += "  " + KeyLine(*k) + "\n";
  }
  if (old_keys.empty() || new_keys.empty()) return;
  std::string text =
      "Cannot encrypt to PGP 2.x keys and newer keys in one message: a PGP 2.x program\n"
      "could not read it. Encrypt once for each kind.\nPGP 2.x keys:\n" +
      old_keys + "Newer keys:\n" + new_keys + "Encryption error";
  for (char& ch : text) {
    if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F) ch = '?';
  }
  throw PgpFailure{kMixedKeys, text};
}

}  // namespace wx::pgp
