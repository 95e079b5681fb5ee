#include "keyring/recipient_use.h"

namespace wx {

RecipientUse JudgeRecipientKey(const KeyEntry& key, uint32_t now) {
  RecipientUse use;
  const bool expired = key.Expires != 0 && key.Expires <= now;
  use.MayMatch = !key.Revoked && !expired;
  // The key list records no usage flags and no validity yet: a key that is neither
  // revoked nor expired counts as one that encrypts and whose user IDs hold, until the
  // list carries what says otherwise.
  use.MayTag = use.MayMatch;
  return use;
}

}  // namespace wx
