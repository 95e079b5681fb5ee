#include "keyring/keyring_viewer.h"

#include <algorithm>

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

void ViewKeyring(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                 const ViewKeyringRequest& request) {
  KeyringStream stream(request.KeyringName, keys.List, settings.PgpVersion,
                       request.IsSecretRing ? KeySelection::SecretInHome : KeySelection::All);
  BrowserRun run;
  run.Kind = BrowserKind::Viewer;
  run.KeyringName = request.KeyringName;
  run.Rows = request.Rows;  // fewer when the ring holds fewer keys
  run.Count = UINT32_MAX;
  run.Stream = &stream;
  run.Start = 1;
  run.Colors = request.Colors;
  run.X1 = request.X1;
  run.Y1 = request.Y1;
  run.X2 = request.X2;
  run.Y2 = request.Y2;
  run.SpaceTags = !request.IsSecretRing;
  run.Extracts = !request.IsSecretRing;
  RunKeyBrowser(ui, settings, env, keys, run);
  // Closed while the ring was read, the list may hold the key being read after them.
  ClearKeyList(keys.List, stream.Count() + 1);
}

void ViewKeyringFromMainMenu(Ui& ui, const Settings& settings, PgpEnvironment& env,
                             KeyringState& keys, bool secretRing) {
  ui.Con.SaveScreen();
  ui.Con.DimCells(0, ScreenCells, 0x08);
  ViewKeyringRequest request;
  request.KeyringName = secretRing ? SecretKeyring(env) : env.PublicRing();
  request.Colors = BrowserColors::From(ui.Colors);
  request.IsSecretRing = secretRing;
  ViewKeyring(ui, settings, env, keys, request);
  ui.Con.RestoreScreen();
}

}  // namespace wx
