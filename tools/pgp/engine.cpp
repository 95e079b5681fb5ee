/*
 * Picks the engine a keyring calls for, and gives engines a default way to put a message made in
 * memory into a scratch file.
 */
#include "engine.h"

#include "gpg1_engine.h"
#include "gpg2_engine.h"

namespace wx::pgp {

std::unique_ptr<Engine> MakeEngine(Session& s) {
  if (UsesGnupg2(s.Env())) return std::make_unique<Gnupg2Engine>(s);
  return std::make_unique<Gpg1Engine>(s);
}

// Gpg1Engine clears InputFile before coming here: its MakeMessage would otherwise call
// MakeMessageFile again without end.
std::string Engine::MakeMessageFile(const MessageJob& job) {
  std::string made = GetSession().Scratch("result");
  WriteScratchFile(made, MakeMessage(job));
  return made;
}

const char* EngineName(const CommandLine& c) {
  try {
    PgpEnv env = LoadPgpEnv(c);
    if (env.HasBothKinds()) return "GnuPG 2 and GnuPG 1.4";
    return UsesGnupg2(env) ? "GnuPG 2" : "GnuPG 1.4";
  } catch (const PgpFailure&) {
    return "GnuPG 1.4";  // the error itself is told once the run starts
  }
}

}  // namespace wx::pgp
