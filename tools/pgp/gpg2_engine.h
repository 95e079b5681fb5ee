// wendax-pgp's second engine: the same PGP 2.6 command line carried out by GnuPG 2
// (`gpg`) on a GnuPG home, for the keys of today (Ed25519, Cv25519, NIST and brainpool
// curves, RSA of any size). It is chosen when the public keyring named in config.txt
// (or by +pubring=) is a GnuPG 2 keybox; that file's directory is the GnuPG home.
#pragma once

#include <string>
#include <vector>

#include "engine.h"
#include "gpg2_runner.h"

namespace wx::pgp {

// True when the run goes to GnuPG 2: the public keyring is a keybox.
bool UsesGnupg2(const PgpEnv& env);

class Gnupg2Engine : public Engine {
 public:
  explicit Gnupg2Engine(Session& s);

  Gnupg2& Runner() { return gpg_; }

  std::vector<Key> List(KeyListing what) override;
  std::string SecretKeysPlace() const override;
  void NeedKeyrings(bool, bool) override {}
  void UseKeyring(const std::string& path) override;
  bool StrictArmor() const override { return false; }
  std::string MakeMessage(const MessageJob& job) override;
  GpgResult Decrypt(const std::string& in, const std::string& plain, bool& badPassphrase) override;
  int KeyCommand() override;
  int AddKeys(const std::string& keyData, const std::string& source) override;

  // Runs gpg; when gpg asks for a pass phrase (GET_HIDDEN passphrase.enter: the agent
  // does not have it cached) it is taken from -z / PGPPASS or asked on the terminal. A
  // wrong one is asked again, up to three times in all; badPassphrase tells that every
  // one was wrong. answer handles gpg's other questions.
  GpgResult RunWithPassPhrase(std::vector<std::string> args, bool& badPassphrase,
                              const Converser& answer = nullptr, bool batch = true);

 private:
  Gnupg2 gpg_;
};

int Gnupg2KeyCommand(Gnupg2Engine& e);
int Gnupg2AddKeys(Gnupg2Engine& e, const std::string& keyData, const std::string& source);

}  // namespace wx::pgp
