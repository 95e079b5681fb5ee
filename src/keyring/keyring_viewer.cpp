#include "keyring/keyring_viewer.h"

#include <algorithm>

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

void ViewKeyring(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                 const ViewKeyringRequest& request) {
  const KeyNumber count =
      ReadBothKinds(request.ClassicRing, request.KeyringName, keys.List, settings.PgpVersion,
                    request.IsSecretRing ? KeySelection::SecretInHome : KeySelection::All);
  BrowserRun run;
  run.Kind = BrowserKind::Viewer;
  run.KeyringName = request.KeyringName;
  run.Rows = std::min<KeyNumber>(request.Rows, count);
  run.Count = count;
  run.Start = 1;
  run.Colors = request.Colors;
  run.X1 = request.X1;
  run.Y1 = request.Y1;
  run.X2 = request.X2;
  run.Y2 = request.Y2;
  run.SpaceTags = !request.IsSecretRing;
  run.Extracts = !request.IsSecretRing;
  RunKeyBrowser(ui, settings, env, keys, run);
  ClearKeyList(keys.List, count);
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
