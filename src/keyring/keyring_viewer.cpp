#include "keyring/keyring_viewer.h"

#include <algorithm>

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

void ViewKeyring(Services& s, KeyringState& keys, const ViewKeyringRequest& request) {
  const KeyNumber count =
      ReadKeyring(request.keyringName, keys.list, s.settings.PgpVersion,
                  request.isSecretRing ? KeySelection::SecretInHome : KeySelection::All);
  BrowserRun run;
  run.kind = BrowserKind::Viewer;
  run.keyringName = request.keyringName;
  run.rows = std::min<KeyNumber>(request.rows, count);
  run.count = count;
  run.start = 1;
  run.colors = request.colors;
  run.x1 = request.x1;
  run.y1 = request.y1;
  run.x2 = request.x2;
  run.y2 = request.y2;
  run.spaceTags = !request.isSecretRing;
  run.extracts = !request.isSecretRing;
  RunKeyBrowser(s, keys, run);
  ClearKeyList(keys.list, count);
}

void ViewKeyringFromMainMenu(Services& s, KeyringState& keys, bool secretRing) {
  Ui& ui = s.ui;
  ui.con.SaveScreen();
  ui.con.DimCells(0, ScreenCells, 0x08);
  ViewKeyringRequest request;
  request.keyringName = secretRing ? SecretKeyring(s.env) : s.env.PublicRing();
  request.colors = BrowserColors::From(ui.colors);
  request.isSecretRing = secretRing;
  ViewKeyring(s, keys, request);
  ui.con.RestoreScreen();
}

}  // namespace wx
