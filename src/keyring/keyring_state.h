// The run's one key list and its tags, owned by the session and handed by reference to
// every screen that reads a keyring; empty between commands.
#pragma once

#include "keyring/key_list.h"
#include "keyring/key_tags.h"

namespace wx {

struct KeyringState {
  KeyList List;
  KeyTags Tags;
};

}  // namespace wx
