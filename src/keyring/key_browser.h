// The key list browser: the keys of the key list in a framed window, one row each, with
// moving, incremental search by user ID, sorting by any column, tags, key details and
// extraction. The pick list (PickKey) and the keyring viewer (keyring_viewer.h) are this
// one browser with two layouts and a few rules of their own.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/keyring_state.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/colors.h"
#include "ui/ui.h"

namespace wx {

struct BrowserColors {
  uint8_t Bar, Border, Title, Normal, Highlight;
  static BrowserColors From(const ColorSet& c) {
    return {c.BarColor, c.BorderColor, c.TitleColor, c.NormalColor, c.HighlightColor};
  }
};

struct PickKeyRequest {
  std::string KeyringName;  // the file the list was read from, for fingerprints
  KeyNumber Rows = 0;       // list rows: Count when at most 10, else 11
  KeyNumber Count = 0;      // the first Count entries are shown
  KeyNumber Start = 1;      // the key the cursor starts on
  BrowserColors Colors{};
  int X1 = 1, Y1 = 8, X2 = 80, Y2 = 22;  // 80 x 15; the message editor's list one row higher
  std::string Title;
  bool NoTagging = false;
  // Choosing recipients: a key that cannot encrypt (revoked, expired, no encryption
  // subkey) is marked "!" beside its tag mark.
  bool MarkUnencryptable = false;
};

// Rows a caller passes for a list of count keys.
inline KeyNumber PickRows(KeyNumber count) {
  return count <= 10 ? count : 11;
}

// Shows the list until Enter or a left click on a key (the result: its number in the list
// as it is now, after any sort) or Esc or the right button (-1). The tags are left in
// keys.tags for the caller to read and clear. An empty list shows "*** NO KEYS FOUND
// ***" and gives -1 whatever ends it. Extracted keys go to env.workDir.
int32_t PickKey(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                const PickKeyRequest& request);

// The main menu's Alt+S (and the key management menu's): the user picks a key of the
// secret keyring (of a GnuPG 2 home: the keybox's keys whose secret part it holds),
// whose user ID becomes env.myName. The list is empty again afterwards.
void SelectUserId(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys);

}  // namespace wx
