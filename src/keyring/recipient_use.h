// Whether a key may be chosen as a recipient without the user picking it by hand (the
// addressee of a message): a revoked, expired or encryption-less key never is, and a
// key whose user IDs are not known to belong to its owner may take the cursor but is
// never tagged.
#pragma once

#include <cstdint>

#include "keyring/key_list.h"

namespace wx {

struct RecipientUse {
  bool MayMatch = false;  // may be offered (the cursor may go to it)
  bool MayTag = false;    // may be tagged without the user's word
};

// now: seconds since 1970, against which the key's expiry is held.
RecipientUse JudgeRecipientKey(const KeyEntry& key, uint32_t now);

}  // namespace wx
