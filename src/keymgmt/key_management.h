// Key management: the menu shown again after every command until the user quits, each
// command run as PGP on the runner's screen (a key picked from the public keyring first
// where the command acts on one), or the choice of the signing user ID.
#pragma once

#include <cstdint>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

struct KeyManagementScreens {
  Ui& ui;
  const Settings& settings;
  PgpEnvironment& env;  // MyName and the PUBRING path may change
  KeyList& list;        // empty on entry and after every command
  KeyTags& tags;
};

// Runs the menu until Esc, Q or the right button. menuChoice holds each command as it is
// chosen and KeyMenuQuit (18) on return; pgpResult takes each PGP run's exit code and is 0
// again after every command.
void KeyManagement(KeyManagementScreens& s, uint16_t& menuChoice, int16_t& pgpResult);

}  // namespace wx
