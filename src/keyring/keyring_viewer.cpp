#include "keyring/keyring_viewer.h"

#include <algorithm>
#include <optional>

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

void ViewKeyring(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                 const ViewKeyringRequest& request) {
  // One file is read while its first rows are shown; a setup of both kinds is read whole.
  std::optional<KeyringStream> stream;
  KeyNumber count = 0;
  const KeySelection which = request.IsSecretRing ? KeySelection::SecretInHome : KeySelection::All;
  if (request.ClassicRing.empty())
    stream.emplace(request.KeyringName, keys.List, settings.PgpVersion, which);
  else
    count = ReadBothKinds(request.ClassicRing, request.KeyringName, keys.List, settings.PgpVersion,
                          which);
  BrowserRun run;
  run.Kind = BrowserKind::Viewer;
  run.KeyringName = request.KeyringName;
  // Fewer rows when there are fewer keys (the browser sees to it while a ring is read).
  run.Rows = stream ? request.Rows : std::min<KeyNumber>(request.Rows, count);
  run.Count = stream ? UINT32_MAX : count;
  run.Stream = stream ? &*stream : nullptr;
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
  ClearKeyList(keys.List, stream ? stream->Count() + 1 : count);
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
