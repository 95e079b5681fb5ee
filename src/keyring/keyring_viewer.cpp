#include "keyring/keyring_viewer.h"

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

void ViewKeyring(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                 const ViewKeyringRequest& request) {
  // The rings are read while their first rows are shown: the PGP 2.x ring's keys, then the
  // keybox's.
  const KeySelection which = request.IsSecretRing ? KeySelection::SecretInHome : KeySelection::All;
  KeyringStream stream(request.ClassicRing, request.KeyringName, keys.List, settings.PgpVersion, which);
  BrowserRun run;
  run.Kind = BrowserKind::Viewer;
  run.KeyringName = request.KeyringName;
  run.Rows = request.Rows;  // fewer when there are fewer keys (the browser sees to it)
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
  request.ClassicRing = secretRing ? env.ClassicSecringPath : env.ClassicPubringPath;
  request.Colors = BrowserColors::From(ui.Colors);
  request.IsSecretRing = secretRing;
  ViewKeyring(ui, settings, env, keys, request);
  ui.Con.RestoreScreen();
}

}  // namespace wx
