// What every operation works with, whichever engine does it: the command line, the
// user's PGP files, a locked scratch directory, and the pass phrase from -z or PGPPASS.
#pragma once

#include <string>

#include "command_line.h"
#include "pgp_env.h"
#include "scratch_dir.h"
#include "secret.h"

namespace wx::pgp {

class Session {
 public:
  Session(const CommandLine& c, PgpEnv env);

  const CommandLine& Cmd() const { return c_; }
  const PgpEnv& Env() const { return env_; }
  PgpEnv& MutableEnv() { return env_; }
  std::string Scratch(const std::string& name) const { return scratch_.File(name); }
  const std::string& ScratchHome() const { return scratch_.Path(); }

  // Whether -z or PGPPASS gave a pass phrase that has not been handed on yet.
  bool HasGivenPassPhrase() const { return havePassphrase_; }
  // Hands the given pass phrase over (the session keeps no copy); false when there is none.
  bool TakeGivenPassPhrase(Secret& into);

  // The pass phrase of a secret key into into: -z or PGPPASS the first time (handed over),
  // else asked for on the terminal. what names the key ("your Ed25519 secret key") and
  // which pass phrase is meant. In +batchmode with none given it throws NoBatch.
  void PassPhraseFor(const std::string& userId, const std::string& what, bool retry, Secret& into,
                     const std::string& prompt = "Enter pass phrase: ");

 private:
  const CommandLine& c_;
  PgpEnv env_;
  ScratchDirectory scratch_;
  Secret passphrase_;
  bool havePassphrase_ = false;
};

std::string BaseName(const std::string& path);
// data in place of path, whole or not at all: a temporary beside it, synced unless sync
// is false, renamed over it (an existing file keeps its permissions).
void WriteFileAtomically(const std::string& path, const std::string& data, bool sync = true);
// Writes data into a new file of this run (the scratch directory's), refusing one that
// is there already.
void WriteScratchFile(const std::string& path, const std::string& data);

}  // namespace wx::pgp
