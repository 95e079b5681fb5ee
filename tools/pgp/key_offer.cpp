#include "key_offer.h"

#include "key_listing.h"
#include "terminal_io.h"

namespace wx::pgp {

bool OfferKey(const CommandLine& c, const Key& k, bool present, const std::vector<Key>& existing,
              const std::string& ring, const std::function<std::string(std::string)>& shown) {
  Say(shown(KeyListingEntry(k, true)));
  if (present) {
    Say("Key is already in key ring '" + ring + "'.\n");
    return false;
  }
  // Two keys can share the short key ID on purpose, to pass for each other: the user
  // sees both fingerprints before deciding.
  for (const Key& old : existing) {
    if (old.ShortId() != k.ShortId() || old.Fingerprint == k.Fingerprint) continue;
    Say("\nWARNING: key ring '" + ring +
        "' already holds a DIFFERENT key with\n"
        "the same key ID " +
        k.ShortId() + ". Compare the fingerprints before adding:\n" +
        shown(KeyListingEntry(old, true)));
  }
  return AskYesNo(c, "\nDo you want to add this key to keyring '" + ring + "' (y/N)? ", false);
}

std::string KeysAddedLine(size_t count, const std::string& ring) {
  return "\nKeyring add: " + std::to_string(count) + " new key" + (count == 1 ? "" : "s") +
         " added to '" + ring + "'.\n";
}

}  // namespace wx::pgp
