#include "keyring/recipient_use.h"

#include "keyring/key_judgement.h"
#include "openpgp/trust_db.h"

namespace wx {

RecipientUse JudgeRecipientKey(const KeyEntry& key, uint32_t now) {
  RecipientUse use;
  const bool expired = key.Expires != 0 && key.Expires <= now;
  // A key whose subkeys the list has judged (key_judgement.h) and found none that may
  // encrypt is as unusable as a revoked one; one not judged yet is taken as one that
  // encrypts, and Encrypt judges it before PGP runs.
  use.MayMatch =
      !key.Revoked && !expired && (!key.EncryptJudged || EncryptRefusal(key, now).empty());
  // In a GnuPG 2 home gpg's validity says whether the user IDs hold (full or ultimate);
  // of a keyring without a trust database nothing says otherwise.
  const bool valid = key.Validity == KeyEntry::NoValidity || key.Validity >= trust::Full;
  use.MayTag = use.MayMatch && valid;
  return use;
}

}  // namespace wx
