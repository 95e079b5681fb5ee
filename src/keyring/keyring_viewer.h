// The keyring viewer of the main menu's "View public keyring" and "View secret keyring":
// the key browser with a Type column over a keyring it reads itself, key details on
// Enter, extraction of the current or the tagged keys, the key list emptied at its end.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_browser.h"

namespace wx {

struct ViewKeyringRequest {
  std::string KeyringName;
  // A setup of both kinds: the PGP 2.x ring whose keys the list shows before the
  // keybox's (KeyringName); empty otherwise.
  std::string ClassicRing;
  KeyNumber Rows = 18;  // reduced to the number of keys when there are fewer
  BrowserColors Colors{};
  int X1 = 1, Y1 = 4, X2 = 80, Y2 = 25;
  // The secret keyring: Space does not tag and Alt-E does nothing.
  bool IsSecretRing = false;
};

// Reads the keyring into the key list, which must be empty, shows it until Esc or the
// right button and empties the list again. The tags set stay in keys.tags.
void ViewKeyring(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                 const ViewKeyringRequest& request);

// The main menu's items 12 (secretRing false) and 13 (true): saves the screen, dims it,
// shows the public keyring (PUBRING, filled in from the PGP directory when it is empty,
// and kept) or the secret one (SecretKeyring: SECRING.PGP, or the keys of a GnuPG 2
// keybox whose secret part its home holds) in the viewer from (1, 4) to (80, 25) in
// the configured colours, and restores the screen.
void ViewKeyringFromMainMenu(Ui& ui, const Settings& settings, PgpEnvironment& env,
                             KeyringState& keys, bool secretRing);

}  // namespace wx
