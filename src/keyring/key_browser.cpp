#include "keyring/key_browser.h"

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"

namespace wx {

int32_t PickKey(Services& s, KeyringState& keys, const PickKeyRequest& request) {
  BrowserRun run;
  run.kind = BrowserKind::Pick;
  run.keyringName = request.keyringName;
  run.rows = request.rows;
  run.count = request.count;
  run.start = request.start;
  run.colors = request.colors;
  run.x1 = request.x1;
  run.y1 = request.y1;
  run.x2 = request.x2;
  run.y2 = request.y2;
  run.title = request.title;
  run.spaceTags = !request.noTagging;
  run.extracts = true;
  return RunKeyBrowser(s, keys, run);
}

void SelectUserId(Services& s, KeyringState& keys) {
  Ui& ui = s.ui;
  PgpEnvironment& env = s.env;
  KeyList& list = keys.list;
  PickKeyRequest request;
  request.keyringName = SecretKeyring(env);
  const KeyNumber count =
      ReadKeyring(request.keyringName, list, s.settings.PgpVersion, KeySelection::SecretInHome);
  request.rows = PickRows(count);
  request.count = count;
  request.start = 1;
  request.colors = BrowserColors::From(ui.colors);
  request.title = "Select User-ID";
  request.noTagging = true;
  const int32_t picked = PickKey(s, keys, request);
  if (picked > 0) env.myName = list[static_cast<KeyNumber>(picked)].UserId;
  ClearKeyList(list, count);
  if (ui.mouse.MouseStatus().left) ui.mouse.MouseClicked();
}

}  // namespace wx
