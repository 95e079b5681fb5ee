// What every operation works with: the command line, the user's PGP files, gpg1 in its
// scratch home, and working copies of the keyrings there.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "gpg.h"
#include "keys.h"
#include "pgp_env.h"
#include "secret.h"

namespace wx::pgp {

class Session {
 public:
  Session(const CommandLine& c, PgpEnv env);
  ~Session();

  const CommandLine& Cmd() const { return c_; }
  const PgpEnv& Env() const { return env_; }
  Gpg& Engine() { return gpg_; }

  // Checks a keyring (a missing one counts as empty when may_be_missing) and copies it into
  // the scratch home; gpg1 only ever sees these copies.
  const std::string& PublicCopy();
  const std::string& SecretCopy();
  void UsePublicRing(const std::string& path);  // a keyring named on the command line

  std::vector<Key> PublicKeys();
  std::vector<Key> SecretKeys();

  // Runs gpg1, asking for the pass phrase (or taking -z / PGPPASS) when a secret key
  // needs one. Sets bad_passphrase when the pass phrase was wrong every time. The pass
  // phrase is wiped when the run is over.
  GpgResult RunWithPassPhrase(GpgRun run, bool& badPassphrase);

  // The pass phrase of a secret key into into: -z or PGPPASS the first time (handed over:
  // the session keeps no copy), else asked for. The caller wipes it once gpg1 has it.
  void PassPhraseFor(const std::string& userId, bool retry, Secret& into);

  // Puts a checked copy in place of a keyring: the old one becomes name.bak, the new one
  // is renamed over it, so there is never a moment without a whole keyring.
  void InstallKeyring(const std::string& copy, const std::string& target);

 private:
  std::string CopyRing(const std::string& path, const std::string& name, bool required);

  const CommandLine& c_;
  PgpEnv env_;
  Gpg gpg_;
  std::string pubCopy_, secCopy_;
  Secret passphrase_;
  bool havePassphrase_ = false;
};

std::string BaseName(const std::string& path);
void WriteFileAtomically(const std::string& path, const std::string& data);

int DoMessage(Session& s);         // -s, -e, -se
int DoCheckOrDecrypt(Session& s);  // a file alone
int DoKeyCommand(Session& s);      // -k...
int AddKeys(Session& s, const std::string& keyData, const std::string& source);

}  // namespace wx::pgp
