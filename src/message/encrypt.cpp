#include "message/encrypt.h"

#include <ctime>
#include <vector>

#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"
#include "message/addressee_keys.h"
#include "message/merge_back.h"
#include "message/message_files.h"
#include "message/message_rewrite.h"
#include "message/work_file.h"
#include "pgprun/recipients.h"
#include "pgprun/screen_operation_ui.h"
#include "pgprun/user_id_argument.h"
#include "support/scratch_file.h"

namespace wx {

namespace {

OperationResult EncryptWith(bool sign, const std::string& messageFile, Ui& ui,
                            const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                            OperationUi& screen) {
  OperationResult pgpResult = OperationResult::Ok();
  const std::string myName = env.MyName;
  screen.SaveScreen();
  ui.Con.DimCells(0, ScreenCells, 0x08);
  {
    const std::string ring = env.PublicRing();
    KeyNumber count = 0;
    KeyListRelease release{keys.List, keys.Tags, count};
    keys.Tags.ClearAll();
    // A setup of both kinds offers the PGP 2.x ring's keys too.
    count = ReadBothKinds(env.ClassicPubringPath, ring, keys.List, settings.PgpVersion);
    if (settings.EncryptToSelf && !myName.empty()) {
      for (KeyNumber n = 1; n <= count; ++n)
        // In a GnuPG 2 keybox one's own keys are those whose secret part the home holds.
        if (IsOwnKey(keys.List[n], myName) &&
            (keys.List[n].BlockEnd == 0 ||
             HasSecretInHome(EntryFile(keys.List[n], ring), keys.List[n])))
          keys.Tags.SetTag(n, true);
    }
    PickKeyRequest request;
    request.KeyringName = ring;
    request.Rows = PickRows(count);
    request.Count = count;
    request.Start = 1;
    // The tags as the list opens, when the addressee's key is among them beside one's own.
    std::vector<const KeyEntry*> openingTags;
    if (settings.AddresseeKey) {
      const AddresseeKeys found =
          FindAddresseeKeys(keys.List, count, ReadAddressee(messageFile, settings.DefaultChrs),
                            static_cast<uint32_t>(std::time(nullptr)));
      if (found.Best != 0) request.Start = found.Best;
      if (found.Tagged != 0 && !IsOwnKey(keys.List[found.Tagged], myName)) {
        keys.Tags.SetTag(found.Tagged, true);
        openingTags = TaggedEntries(keys.List, keys.Tags, count);
      }
    }
    request.Colors = BrowserColors::From(ui.Colors);
    request.Title = "Choose recipient(s) [" + ring + "]";
    request.MarkUnencryptable = true;
    const int32_t picked = PickKey(ui, settings, env, keys, request);
    // The addressee's tag, like those of one's own keys, leaves the key under the bar a
    // recipient while the user has tagged nothing else.
    if (picked > 0 && !openingTags.empty() &&
        TaggedEntries(keys.List, keys.Tags, count) == openingTags)
      keys.Tags.SetTag(static_cast<KeyNumber>(picked), true);
    if (picked < 0) {
      pgpResult = OperationResult::Cancelled();
    } else {
      RecipientRequest rules;
      rules.Form = RecipientFormFor(settings.PgpVersion);
      rules.CursorKey = static_cast<KeyNumber>(picked);
      rules.MyName = myName;
      rules.KeyringFile = ring;
      const Recipients recipients = BuildRecipients(keys.List, keys.Tags, count, rules);
      // A key that cannot encrypt is refused here, by name, before PGP runs.
      std::string refused;
      const auto now = static_cast<uint32_t>(std::time(nullptr));
      for (KeyNumber n : recipients.Keys)
        if (refused.empty()) {
          JudgeEncryption(ring, keys.List[n], now);
          refused = EncryptRefusalText(keys.List[n], now);
        }
      if (recipients.LimitStoppedAt != 0 && refused.empty())
        screen.MessageBox(TooManyUsersText(recipients.LimitStoppedAt));
      // The files of this operation are its own until it is done with them.
      DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
      RecipientFile listFile(env.WorkDir);
      if (!refused.empty()) {
        screen.MessageBox(refused);
        pgpResult = OperationResult::Reported();
      } else if (!screen.HoldDirectories(lock)) {
        pgpResult = OperationResult::Cancelled();
      } else if (recipients.UsesListFile() && !listFile.Write(recipients.FileLines)) {
        screen.MessageBox(listFile.FailureText());
        pgpResult = OperationResult::Reported();
      } else {
        // One reading of TAGLINEINSIGNATURE for both halves of the operation.
        const MessageLayout layout(settings.TaglineInSignature);
        // The plain text in the WorkFile and PGP's output go when the operation ends,
        // whatever way it ends.
        ScratchFile work(WorkFilePath(env.WorkDir));
        const BodySpan body = ExtractBody(messageFile, work, layout);
        const RecipientList* onLine = recipients.ForCommand();
        // PGP's output never lands on the message or on a file this run did not make.
        const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
        ScratchFile pgpOutput(output.Path);
        pgpOutput.Claim();
        const PgpCommand cmd =
            sign ? SignAndEncryptCommand(settings.PgpOptions, output.Base,
                                         MyNameArgument(env, settings.PgpVersion), onLine)
                 : EncryptCommand(settings.PgpOptions, output.Base, onLine);
        pgpResult = OperationResult::PgpExit(screen.RunPgp(cmd));
        pgpOutput.ChildEnded();
        listFile.Remove();  // PGP has read them, whatever it returned
        work.Remove();
        if (pgpResult.IsOk()) {
          Report(MergeBack(messageFile, output.Path, sign ? OpSignAndEncrypt : OpEncrypt, layout,
                           settings.EncKludge, &body),
                 screen);
        }
        screen.WaitAnyKey();
      }
    }
  }
  screen.RestoreScreen();
  return pgpResult;
}

}  // namespace

OperationResult Encrypt(const std::string& messageFile, Ui& ui, const Settings& settings,
                        PgpEnvironment& env, KeyringState& keys, OperationUi& screen) {
  return EncryptWith(false, messageFile, ui, settings, env, keys, screen);
}

OperationResult SignAndEncrypt(const std::string& messageFile, Ui& ui, const Settings& settings,
                               PgpEnvironment& env, KeyringState& keys, OperationUi& screen) {
  return EncryptWith(true, messageFile, ui, settings, env, keys, screen);
}

void EncryptToGroupMembers(const std::string& messageFile, const Recipients& recipients, bool sign,
                           const PgpEnvironment& env, const Settings& settings,
                           OperationUi& screen) {
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!screen.HoldDirectories(lock)) return;
  RecipientFile listFile(env.WorkDir);
  if (recipients.UsesListFile() && !listFile.Write(recipients.FileLines)) {
    screen.MessageBox(listFile.FailureText());
    return;
  }
  const MessageLayout layout(settings.TaglineInSignature);
  // The plain text in the WorkFile and PGP's output go when the operation ends, whatever
  // way it ends.
  ScratchFile work(WorkFilePath(env.WorkDir));
  const BodySpan body = ExtractBody(messageFile, work, layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
  ScratchFile pgpOutput(output.Path);
  pgpOutput.Claim();
  const int result = screen.RunPgp(
      GroupEncryptCommand(sign, settings.PgpOptions, output.Base, recipients.ForCommand()));
  pgpOutput.ChildEnded();
  listFile.Remove();
  work.Remove();
  if (result == 0)
    Report(MergeBack(messageFile, output.Path, HotkeyEncrypt, layout, settings.EncKludge, &body),
           screen);
}

OperationResult EncryptMessage(Ui& ui, const Settings& settings, PgpEnvironment& env,
                               KeyringState& keys, bool sign) {
  ScreenOperationUi screen(ui, env.PgpProgram());
  return EncryptWith(sign, env.MessageFile, ui, settings, env, keys, screen);
}

}  // namespace wx
