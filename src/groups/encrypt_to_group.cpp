#include "groups/encrypt_to_group.h"

#include "pgprun/recipients.h"

namespace wx {

namespace {

// False when it stopped at "No groups defined", whose box took the key already.
bool EncryptTo(GroupServices& g, const std::string& messageFile, const std::string& group,
               bool sign) {
  OperationUi& screen = g.pgp;
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image) {
    screen.MessageBox(NoGroupFileText);
    return true;
  }
  const HeldKeys keys(g);
  if (image->groups.empty()) {
    screen.MessageBox(NoGroupsText);
    return false;
  }
  TagMembers(g, keys.count, image->Members(group));
  if (g.s.settings.EncryptToSelf)
    TagOwnKeys(g.keyring.list, g.keyring.tags, keys.count, g.s.env.myName);

  // Neither a cursor key nor MyName on the command line: the members (and with
  // ENCRYPTTOSELF the own keys) by key ID, always with eight digits.
  RecipientRequest rules;
  rules.form = RecipientFormFor(g.s.settings.PgpVersion, /*eightDigits=*/true);
  const Recipients recipients = BuildRecipients(g.keyring.list, g.keyring.tags, keys.count, rules);
  if (recipients.limitStoppedAt != 0)
    screen.MessageBox(TooManyUsersText(recipients.limitStoppedAt));
  g.encryptToMembers(messageFile, recipients, sign);
  return true;
}

}  // namespace

void EncryptToGroup(GroupServices& g, const std::string& messageFile, const std::string& group,
                    bool sign) {
  g.pgp.HideCursor();
  const bool keyPrompt = EncryptTo(g, messageFile, group, sign);
  g.pgp.ShowCursor();
  if (keyPrompt) g.pgp.WaitAnyKey();
}

}  // namespace wx
