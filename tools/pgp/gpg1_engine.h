// The engine on gpg1 and PGP 2.x keyrings. gpg1 only ever sees copies of the keyrings in
// the scratch home; a change is checked for lost keys on the copies and only then put in
// place, the old keyring kept as .bak.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "gpg.h"

namespace wx::pgp {

class Gpg1Engine : public Engine {
 public:
  explicit Gpg1Engine(Session& s);

  Gpg& Runner() { return gpg_; }

  std::vector<Key> List(KeyListing what) override;
  // As PGP 2.6 judged it: the user's own keys (those of the secret ring) are valid; so is
  // a key with a user ID whose trust packet says its legitimacy is complete, or that one
  // of the user's own keys has certified.
  char Validity(const Key& k) override;
  std::string SecretKeysPlace() const override;
  void NeedKeyrings(bool publicRing, bool secretRing) override;
  void UseKeyring(const std::string& path) override;
  bool StrictArmor() const override { return true; }
  std::string MakeMessage(const MessageJob& job) override;
  GpgResult Decrypt(const std::string& in, const std::string& plain, bool& badPassphrase) override;
  int KeyCommand() override;
  int AddKeys(const std::string& keyData, const std::string& source) override;

  // Checks a keyring (a missing one counts as empty) and copies it into the scratch home.
  const std::string& PublicCopy();
  const std::string& SecretCopy();

  // Runs gpg1, giving the pass phrase (-z, PGPPASS, or asked) when a secret key needs
  // one, up to three tries. Sets badPassphrase when it was wrong every time.
  GpgResult RunWithPassPhrase(GpgRun run, bool& badPassphrase);

  // Puts a checked copy in place of a keyring: the old one becomes name.bak, the new one
  // is renamed over it, so there is never a moment without a whole keyring.
  void InstallKeyring(const std::string& copy, const std::string& target);

 private:
  std::string CopyRing(const std::string& path, const std::string& name, bool required);

  void JudgeKeys();

  Gpg gpg_;
  std::string pubCopy_, secCopy_;
  bool judged_ = false;
  std::map<std::string, char> validity_;  // by key ID, for the keys JudgeKeys could judge
};

int Gpg1KeyCommand(Gpg1Engine& e);
int Gpg1AddKeys(Gpg1Engine& e, const std::string& keyData, const std::string& source);

}  // namespace wx::pgp
