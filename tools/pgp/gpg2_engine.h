// wendax-pgp's second engine: the same PGP 2.6 command line carried out by GnuPG 2
// (`gpg`) on a GnuPG home, for the keys of today (Ed25519, Cv25519, NIST and brainpool
// curves, RSA of any size). It is chosen when the public keyring named in config.txt
// (or by +pubring=) is a GnuPG 2 keybox; that file's directory is the GnuPG home.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gpg2_runner.h"
#include "keys.h"
#include "session.h"

namespace wx::pgp {

// True when the run goes to GnuPG 2: the public keyring is a keybox.
bool UsesGnupg2(const PgpEnv& env);

// "GnuPG 2" or "GnuPG 1.4": the engine this command line's keyring chooses.
const char* EngineName(const CommandLine& c);

// Carries out the whole command on GnuPG 2 and returns the exit code.
int RunOnGnupg2(Session& s);

// What the operations of this engine share.
class Gnupg2Engine {
 public:
  explicit Gnupg2Engine(Session& s);

  Session& GetSession() { return s_; }
  const CommandLine& Cmd() const { return s_.Cmd(); }
  Gnupg2& Runner() { return gpg_; }

  std::vector<Key> PublicKeys() { return List(KeyListing::Public); }
  std::vector<Key> SecretKeys() { return List(KeyListing::Secret); }
  std::vector<Key> List(KeyListing what);

  // Runs gpg; when gpg asks for a pass phrase (GET_HIDDEN passphrase.enter: the agent
  // does not have it cached) it is taken from -z / PGPPASS or asked on the terminal. A
  // wrong one is asked again, up to three times in all; badPassphrase tells that every
  // one was wrong. answer handles gpg's other questions.
  GpgResult RunWithPassPhrase(
      std::vector<std::string> args, bool& badPassphrase,
      const std::function<std::optional<Answer>(const std::string&)>& answer = nullptr);

 private:
  Session& s_;
  Gnupg2 gpg_;
};

// The operations, as DoMessage, DoCheckOrDecrypt and DoKeyCommand do them on gpg1.
int Gnupg2Message(Gnupg2Engine& e);
int Gnupg2CheckOrDecrypt(Gnupg2Engine& e);
int Gnupg2KeyCommand(Gnupg2Engine& e);
int Gnupg2AddKeys(Gnupg2Engine& e, const std::string& keyData, const std::string& source);

}  // namespace wx::pgp
