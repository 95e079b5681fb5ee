// Everything one run shares, created once in the application and handed around by
// reference: the services object (the UI, the settings, PGP's environment, which the
// session owns), the keyring state (the one key list and tag set of the run), the
// prepared "Bad signature from" search and the command-line words.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "control/services.h"
#include "keyring/keyring_state.h"
#include "message/merge_decrypted.h"
#include "support/pgp_environment.h"

namespace wx {

class SignatureLine;

struct Session {
  Session(Ui& ui, Settings& settings, std::vector<std::string> commandArgs)
      : Services{ui, settings, Env}, Args(std::move(commandArgs)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PgpEnvironment Env;  // reached through Services.Env
  wx::Services Services;  // qualified: the member takes the type's name
  KeyringState Keyring;
  BadSignatureSearch BadSignature;
  std::vector<std::string> Args;
  SignatureLine* Signature = nullptr;  // the start screen's signature line, while there is one
};

}  // namespace wx
