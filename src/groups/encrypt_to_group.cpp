#include "groups/encrypt_to_group.h"

#include "message/merge_back.h"
#include "message/message_files.h"
#include "message/recipients.h"
#include "message/work_file.h"
#include "support/scratch_file.h"

namespace wx {

namespace {

// False when it stopped at "No groups defined", whose box took the key already.
bool EncryptTo(GroupServices& g, const std::string& message_file, const std::string& group,
               bool sign) {
  OperationUi& screen = g.pgp;
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image) {
    screen.MessageBox(kNoGroupFileText);
    return true;
  }
  const HeldKeys keys(g);
  if (image->groups.empty()) {
    screen.MessageBox(kNoGroupsText);
    return false;
  }
  TagMembers(g, keys.count, image->Members(group));

  // Neither a cursor key nor MyName: only the members, always with eight digits.
  RecipientRequest rules;
  rules.form = RecipientFormFor(g.settings.PgpVersion, /*eightDigits=*/true);
  const Recipients recipients = BuildRecipients(g.keys, g.tags, keys.count, rules);
  if (recipients.limitStoppedAt != 0)
    screen.MessageBox(TooManyUsersText(recipients.limitStoppedAt));
  RecipientFile list_file(g.currentDir);
  if (recipients.UsesListFile() && !list_file.Write(recipients.fileLines)) {
    screen.MessageBox(list_file.FailureText());
    return true;
  }
  const Settings& config = g.settings;
  const MessageLayout layout(config.TaglineInSignature);
  // The plain text in the WorkFile and PGP's output go when the operation ends, whatever
  // way it ends.
  ScratchFile work(WorkFilePath(g.currentDir));
  const BodySpan body = ExtractBody(message_file, work, layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(g.currentDir, message_file);
  ScratchFile pgp_output(output.Path);
  pgp_output.Claim();
  const int result = screen.RunPgp(
      GroupEncryptCommand(sign, config.PgpOptions, output.Base, recipients.ForCommand()));
  list_file.Remove();
  work.Remove();
  if (result == 0)
    Report(MergeBack(message_file, output.Path, kHotkeyEncrypt, layout, config.EncKludge, &body),
           screen);
  return true;
}

}  // namespace

void EncryptToGroup(GroupServices& g, const std::string& message_file, const std::string& group,
                    bool sign) {
  g.pgp.HideCursor();
  const bool keyPrompt = EncryptTo(g, message_file, group, sign);
  g.pgp.ShowCursor();
  if (keyPrompt) g.pgp.WaitAnyKey();
}

}  // namespace wx
