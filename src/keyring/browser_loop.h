// The one loop behind the pick list and the keyring viewer, and the two layouts it draws.
// Only key_browser.cpp and keyring_viewer.cpp use it.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_browser.h"
#include "keyring/keyring_reader.h"

namespace wx {

enum class BrowserKind { Pick, Viewer };

struct BrowserRun {
  BrowserKind Kind = BrowserKind::Pick;
  std::string KeyringName;
  KeyNumber Rows = 0, Count = 0, Start = 1;
  BrowserColors Colors{};
  int X1 = 1, Y1 = 8, X2 = 80, Y2 = 22;
  std::string Title;      // the pick list's title; the viewer frames the keyring name
  bool SpaceTags = true;  // false with NoTagging and in the secret keyring's viewer
  bool MarkUnencryptable = false;  // choosing recipients (PickKeyRequest)
  bool Extracts = true;   // Alt-E; the secret keyring's viewer has none
  // The viewer's keyring while it is still being read: the first rows are drawn as soon
  // as they are in, the rest is read between polls of the keyboard, and Count is taken
  // from it. nullptr: the list is whole.
  KeyringStream* Stream = nullptr;
};

// Runs the browser from opening its window to closing it; the result as PickKey gives it.
int32_t RunKeyBrowser(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                      const BrowserRun& run);

}  // namespace wx
