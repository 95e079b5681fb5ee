// The one loop behind the pick list and the keyring viewer, and the two layouts it draws.
// Only key_browser.cpp and keyring_viewer.cpp use it.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_browser.h"

namespace wx {

enum class BrowserKind { Pick, Viewer };

struct BrowserRun {
  BrowserKind kind = BrowserKind::Pick;
  std::string keyringName;
  KeyNumber rows = 0, count = 0, start = 1;
  BrowserColors colors{};
  int x1 = 1, y1 = 8, x2 = 80, y2 = 22;
  std::string title;      // the pick list's title; the viewer frames the keyring name
  bool spaceTags = true;  // false with NoTagging and in the secret keyring's viewer
  bool extracts = true;   // Alt-E; the secret keyring's viewer has none
};

// Runs the browser from opening its window to closing it; the result as PickKey gives it.
int32_t RunKeyBrowser(Services& s, KeyringState& keys, const BrowserRun& run);

}  // namespace wx
