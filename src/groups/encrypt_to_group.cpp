#include "groups/encrypt_to_group.h"

#include <ctime>

#include "keyring/key_judgement.h"
#include "pgprun/recipients.h"

namespace wx {

namespace {

// False when it stopped at "No groups defined", whose box took the key already.
bool EncryptTo(GroupServices& g, const std::string& messageFile, const std::string& group,
               bool sign) {
  OperationUi& screen = g.Pgp;
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image) {
    screen.MessageBox(NoGroupFileText);
    return true;
  }
  const HeldKeys keys(g);
  if (image->Groups.empty()) {
    screen.MessageBox(NoGroupsText);
    return false;
  }
  TagMembers(g, keys.Count, image->Members(group));
  if (g.Settings.EncryptToSelf)
    TagOwnKeys(g.Keyring.List, g.Keyring.Tags, keys.Count, g.Env.MyName);

  // Neither a cursor key nor MyName on the command line: the members (and with
  // ENCRYPTTOSELF the own keys) by key ID, always with eight digits.
  RecipientRequest rules;
  rules.Form = RecipientFormFor(g.Settings.PgpVersion, /*eightDigits=*/true);
  rules.KeyringFile = g.Env.PublicRing();
  const Recipients recipients = BuildRecipients(g.Keyring.List, g.Keyring.Tags, keys.Count, rules);
  // A member's key that cannot encrypt (expired, revoked, no encryption subkey) is refused
  // here, by name, before PGP runs; the message stays as it was.
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  for (KeyNumber n : recipients.Keys) {
    KeyEntry& key = g.Keyring.List[n];
    JudgeEncryption(rules.KeyringFile, key, now);
    if (const std::string refused = EncryptRefusalText(key, now); !refused.empty()) {
      screen.MessageBox(refused);
      return true;
    }
  }
  if (recipients.LimitStoppedAt != 0)
    screen.MessageBox(TooManyUsersText(recipients.LimitStoppedAt));
  g.EncryptToMembers(messageFile, recipients, sign);
  return true;
}

}  // namespace

void EncryptToGroup(GroupServices& g, const std::string& messageFile, const std::string& group,
                    bool sign) {
  g.Pgp.HideCursor();
  const bool keyPrompt = EncryptTo(g, messageFile, group, sign);
  g.Pgp.ShowCursor();
  if (keyPrompt) g.Pgp.WaitAnyKey();
}

}  // namespace wx
