/*
 * Puts the pick list in front of the shared browser loop. PickKey turns a request into the loop's
 * run description, leaving Stream unset because its list is already whole. SelectUserId borrows
 * the shared key list for the secret keys, has one picked, and clears the list again.
 */
#include "keyring/key_browser.h"

#include "keyring/browser_loop.h"
#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"

namespace wx {

int32_t PickKey(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                const PickKeyRequest& request) {
  BrowserRun run;
  run.Kind = BrowserKind::Pick;
  run.KeyringName = request.KeyringName;
  run.Rows = request.Rows;
  run.Count = request.Count;
  run.Start = request.Start;
  run.Colors = request.Colors;
  run.X1 = request.X1;
  run.Y1 = request.Y1;
  run.X2 = request.X2;
  run.Y2 = request.Y2;
  run.Title = request.Title;
  run.SpaceTags = !request.NoTagging;
  run.MarkUnencryptable = request.MarkUnencryptable;
  run.Extracts = true;
  return RunKeyBrowser(ui, settings, env, keys, run);
}

void SelectUserId(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys) {
  KeyList& list = keys.List;
  PickKeyRequest request;
  request.KeyringName = SecretKeyring(env);
  const KeyNumber count =
      ReadKeyring(request.KeyringName, list, settings.PgpVersion, KeySelection::SecretInHome);
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = 1;
  request.Colors = BrowserColors::From(ui.Colors);
  request.Title = "Select User-ID";
  request.NoTagging = true;
  const int32_t picked = PickKey(ui, settings, env, keys, request);
  // The number refers to the list in its present, perhaps sorted, order, so the user ID must be
  // taken before the list is cleared. A result of -1 leaves MyName as it was.
  if (picked > 0) env.MyName = PgpUserId(list[static_cast<KeyNumber>(picked)]);
  ClearKeyList(list, count);
  if (ui.Mouse.MouseStatus().Left) ui.Mouse.MouseClicked();
}

}  // namespace wx
