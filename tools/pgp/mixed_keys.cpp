/*
 * Stops an encryption whose recipients fall into two groups that one message cannot serve. Both
 * checks return quietly when either group is empty; otherwise they list each group, one key to a
 * line, and throw through a shared helper.
 */
#include "mixed_keys.h"

#include "exit_codes.h"

namespace wx::pgp {

namespace {

std::string Lines(const std::vector<const Key*>& keys) {
  std::string list;
  for (const Key* k : keys) list += "  " + KeyLine(*k) + "\n";
  return list;
}

[[noreturn]] void Refuse(std::string text) {
  for (char& ch : text) {
    // Newlines stay because the key lists need them. The cast matters where char is signed: byte
    // 0xE9 would be negative, pass as below 0x20 and turn into '?'.
    if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F) ch = '?';
  }
  throw PgpFailure{MixedKeys, text};
}

}  // namespace

void RefuseMixedRecipients(const std::vector<const Key*>& recipients) {
  std::vector<const Key*> oldKeys, newKeys;
  for (const Key* k : recipients) (k->IsVersion3() ? oldKeys : newKeys).push_back(k);
  if (oldKeys.empty() || newKeys.empty()) return;
  Refuse(
      "Cannot encrypt to PGP 2.x keys and newer keys in one message: a PGP 2.x program\n"
      "could not read it. Encrypt once for each kind.\nPGP 2.x keys:\n" +
      Lines(oldKeys) + "Newer keys:\n" + Lines(newKeys) + "Encryption error");
}

void RefuseMixedRings(const std::vector<const Key*>& classic,
                      const std::vector<const Key*>& modern) {
  if (classic.empty() || modern.empty()) return;
  Refuse(
      "Cannot encrypt to keys of the PGP 2.x keyrings and keys of the GnuPG 2 keybox in\n"
      "one message. Encrypt once for each.\nPGP 2.x keyrings:\n" +
      Lines(classic) + "GnuPG 2 keybox:\n" + Lines(modern) + "Encryption error");
}

}  // namespace wx::pgp
