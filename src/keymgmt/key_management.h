// Key management: the menu shown again after every command until the user quits, each
// command run as PGP on the runner's screen (a key picked from the public keyring first
// where the command acts on one), or the choice of the signing user ID.
#pragma once

#include <cstdint>

#include "keyring/keyring_state.h"
#include "pgprun/operation_result.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

// Runs the menu until Esc, Q or the right button. menuChoice holds each command as it is
// chosen and KeyMenuQuit (18) on return. Each PGP run's exit code has been seen on PGP's
// screen: the result is Ok.
// MyName and the PUBRING path of env may change; the key list is empty on entry and
// after every command.
OperationResult KeyManagement(Ui& ui, const Settings& settings, PgpEnvironment& env,
                              KeyringState& keys, uint16_t& menuChoice);

}  // namespace wx
