// Everything one run shares, created once in the application and handed around: the UI
// services, the settings, PGP's environment, the prepared "Bad signature from" search,
// the command-line words, and the one key list and tag set of the run.
#pragma once

#include <string>
#include <vector>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "message/merge_decrypted.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

struct Session {
  Ui& ui;
  Settings& settings;
  PgpEnvironment env;
  BadSignatureSearch badSignature;
  std::vector<std::string> args;
  KeyList keys;
  KeyTags tags;
};

}  // namespace wx
