// Reading keyrings into the key list: PGP 2.x ones (PUBRING.PGP, SECRING.PGP), the OpenPGP
// keyrings of GnuPG 1.4 (pubring.gpg, secring.gpg, or a PGP 2.x ring into which gpg1
// imported such keys) and the keyboxes of GnuPG 2 (pubring.kbx), told from the others by
// their content. One pass over the file, reading only the few bytes each key needs and
// seeking over the rest; an OpenPGP key's body is read whole for its fingerprint, from
// which its key ID comes, and its self-signatures for its primary user ID, revocation and
// expiry. Subkeys are part of their primary key and not listed; a key of a version not
// known here, or one whose numbers do not fit its packet, is left out together with its
// user IDs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "openpgp/byte_file.h"
#include "openpgp/packet_header.h"

namespace wx {

struct PgpEnvironment;

// The most of an OpenPGP key body that is read: far more than any key's public part.
constexpr uint64_t MaxV4KeyBody = 65536;

// Which keys a keybox gives: all, or (for the secret keyring of a GnuPG 2 home) those
// whose secret part the home holds: a private-keys-v1.d/KEYGRIP.key beside the keybox for
// the key or one of its subkeys. They are then marked secret. A keyring file is read
// whole either way.
enum class KeySelection { All, SecretInHome };

// Fills the empty list from the keyring and returns the number of keys. A list that
// already holds a key is left alone (its count is returned). A keyring that does not open gives
// 0. With pgpVersion exactly "2.3" key IDs keep only their low 16 bits, as PGP 2.3 shows
// them. A keyring file that ends inside what has to be read is a fatal read error; a
// keybox is read blob by blob within each blob's length, and a damaged one lists the
// keys before the damage and leaves a notice in the list.
// OpenPGP keys are judged at now (seconds since 1970; 0: the system's time), which decides
// only which signatures have expired by their own expiry.
KeyNumber ReadKeyring(const std::string& fileName, KeyList& list, std::string_view pgpVersion,
                      KeySelection which = KeySelection::All, uint32_t now = 0);

// The same reading in steps, for a screen that shows the first keys while the rest is
// read: ReadKeyring is ReadAll of a fresh stream. Entries 1..Count() are whole (a key is
// in the list only once all it needs is read); the notice of a damaged keybox is set when
// the stream is done. The list is the stream's to fill until then.
class KeyringStream {
 public:
  KeyringStream(const std::string& fileName, KeyList& list, std::string_view pgpVersion,
                KeySelection which = KeySelection::All, uint32_t now = 0);
  // A setup of both kinds (ReadBothKinds): the PGP 2.x ring classicRing, then the keybox;
  // with no classicRing the keybox alone.
  KeyringStream(const std::string& classicRing, const std::string& keybox, KeyList& list,
                std::string_view pgpVersion, KeySelection which = KeySelection::All, uint32_t now = 0);
  ~KeyringStream();
  KeyringStream(const KeyringStream&) = delete;
  KeyringStream& operator=(const KeyringStream&) = delete;

  // Reads on until at least keys keys are whole in the list or the file is read; true
  // once it is (a keyring that does not open, or a list that already held keys, is done
  // at once).
  bool ReadUntil(KeyNumber keys);
  KeyNumber ReadAll();
  bool Done() const;
  KeyNumber Count() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// A setup of both kinds: the keys of the PGP 2.x ring classicRing, then those of the
// keybox (which selects its keys), in one list, each entry's Ring naming its file. With
// no classicRing, ReadKeyring of the keybox alone. ReadAll of a stream of both. The list's
// notice is the keybox's when it has one, else the ring's.
KeyNumber ReadBothKinds(const std::string& classicRing, const std::string& keybox, KeyList& list,
                        std::string_view pgpVersion, KeySelection which = KeySelection::All);

// The file an entry of a list read from keyringFile was read from.
inline const std::string& EntryFile(const KeyEntry& entry, const std::string& keyringFile) {
  return entry.Ring.empty() ? keyringFile : entry.Ring;
}

// The secret keyring: the public keyring itself when it is a GnuPG 2 keybox (read with
// KeySelection::SecretInHome), else SECRING.PGP of the PGP directory.
std::string SecretKeyring(PgpEnvironment& env);

// Whether the home of the keybox an entry was read from holds the secret part of its key
// or of one of its subkeys (false for an entry of a keyring file).
bool HasSecretInHome(const std::string& keybox, const KeyEntry& entry);

// gpg's owner trust (openpgp/trust_db.h) as the trust byte the details show: ultimate 7,
// full 6 ("complete"), marginal 5, never 2 ("untrusted"), anything else 0 ("undefined").
uint8_t OwnerTrustByte(uint8_t ownerTrust);

// Releases entries 1..count.
void ClearKeyList(KeyList& list, KeyNumber count);

// For an operation that fills the key list and tags for itself: both are emptied however
// it ends.
struct KeyListRelease {
  KeyList& List;
  KeyTags& Tags;
  KeyNumber& Count;
  ~KeyListRelease() {
    ClearKeyList(List, Count);
    Tags.ClearAll();
  }
};

}  // namespace wx
