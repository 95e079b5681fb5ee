/*
 * Builds the text of key listings and validates the user ID argument. The functions return strings
 * and print nothing, so callers can page them or pass them through a filter first.
 */
#include "key_listing.h"

#include "exit_codes.h"

namespace wx::pgp {

const Key* FindKey(const std::vector<Key>& keys, const std::string& wanted) {
  return FindOneKey(keys, wanted);
}

std::string NeedUserId(const CommandLine& c, const char* what) {
  if (c.Args.empty())
    throw PgpFailure{BadArguments, std::string("A user ID is required to ") + what + "."};
  // An empty user ID would match every key; it names none.
  if (c.Args[0].empty()) throw PgpFailure{KeyDoesNotExist, "Key not found: empty user ID."};
  return c.Args[0];
}

std::string KeyListingEntry(const Key& k, bool fingerprint, const char* type) {
  std::string out = std::string(type) + "  " + KeyLine(k) + "\n";
  if (fingerprint && !k.Fingerprint.empty()) {
    out += "          Key fingerprint =  " + PgpFingerprint(k.Fingerprint) + "\n";
  }
  for (size_t i = 1; i < k.UserIds.size(); ++i)
    out += std::string(30, ' ') + k.UserIds[i].Text + "\n";
  return out;
}

std::string CheckedKeyEntry(const Key& k, int& bad) {
  std::string out = "pub  " + KeyLine(k) + "\n";
  for (size_t i = 0; i < k.UserIds.size(); ++i) {
    if (i) out += std::string(30, ' ') + k.UserIds[i].Text + "\n";
    for (const KeySignature& sig : k.UserIds[i].Signatures) {
      // gpg's '-' for a bad signature is shown as PGP's '*', and anything but '!' or '-' as '?'.
      char mark = sig.Check == '!' ? '!' : sig.Check == '-' ? '*' : '?';
      if (sig.Check == '-') ++bad;
      // Only '?' hides the user ID.
      std::string who = sig.Check == '?' ? "(Unknown signator, can't be checked)" : sig.UserId;
      // Keyid needs at least 8 characters, or substr throws. Of 16 digits the last 8 are shown:
      // "0123456789ABCDEF" gives "89ABCDEF".
      out +=
          std::string("sig") + mark + "      " + sig.Keyid.substr(8) + "             " + who + "\n";
    }
  }
  return out;
}

std::string MatchSummary(int count, int bad) {
  std::string out = std::to_string(count) + " matching key" + (count == 1 ? "" : "s") + " found.\n";
  if (bad) out += std::to_string(bad) + " bad signature" + (bad == 1 ? "" : "s") + " found.\n";
  return out;
}

}  // namespace wx::pgp
