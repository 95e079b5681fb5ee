// The engines of one run. A setup of one kind has one: gpg1 on PGP 2.x rings, or GnuPG 2
// on a keybox. A setup of both kinds (the PGP 2.x rings beside the keybox) has both, and
// each operation goes to the one that can do it: gpg1 for the PGP 2.x rings' keys,
// GnuPG 2 for the keybox's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine.h"

namespace wx::pgp {

class EngineSet {
 public:
  explicit EngineSet(Session& s);

  bool Both() const { return classic_ != nullptr; }
  // The engine of a setup of one kind; in a setup of both, GnuPG 2 on the keybox.
  Engine& Main() { return *main_; }
  Engine& Modern() { return *main_; }
  // A setup of both kinds only: gpg1 on the PGP 2.x rings.
  Engine& Classic() { return *classic_; }
  const CommandLine& Cmd() const { return main_->Cmd(); }

  // The engine of the keyring at path (a key command's keyring argument): GnuPG 2 for a
  // keybox, gpg1 otherwise.
  Engine& ForKeyring(const std::string& path);

 private:
  std::unique_ptr<Engine> main_, classic_;
};

// Both kinds: the engine whose keys hold wanted (the public keys, or the secret ones).
// A name that matches on both sides takes the keybox's key (the key of today); a key ID
// or fingerprint names one key anyway. The keybox's engine when neither holds it, so
// that its "not found" is told as today.
Engine& EngineForKey(EngineSet& set, const std::string& wanted, KeyListing which);

// Both kinds: the signer's key (-u's, else MyName's, else the first secret key) and its
// engine. When the name matches a key on each side: the recipients' kind when the
// message is also encrypted (recipients is then their engine), else the key of today.
struct ChosenSigner {
  Engine* By = nullptr;
  Key Signer;
};
ChosenSigner ChooseSigner(EngineSet& set, Engine* recipients);

// Both kinds: the recipients' keys (from the public keys of both sides) and the engine
// that serves all of them. A mix of the kinds is refused (PgpFailure MixedKeys), naming
// the keys of each kind.
struct ChosenRecipients {
  Engine* By = nullptr;
  std::vector<Key> Keys;
};
ChosenRecipients ChooseRecipients(EngineSet& set);

}  // namespace wx::pgp
