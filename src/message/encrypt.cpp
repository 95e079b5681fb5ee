#include "message/encrypt.h"

#include <ctime>
#include <vector>

#include "keyring/keyring_reader.h"
#include "message/addressee_keys.h"
#include "message/merge_back.h"
#include "message/message_files.h"
#include "pgprun/recipients.h"
#include "pgprun/screen_operation_ui.h"
#include "pgprun/user_id_argument.h"
#include "message/work_file.h"
#include "support/scratch_file.h"

namespace wx {

namespace {

void EncryptWith(bool sign, const std::string& messageFile, int16_t& pgpResult,
                 Services& s, KeyringState& keys, OperationUi& screen) {
  const Settings& config = s.Settings;
  const std::string myName = s.Env.MyName;
  screen.SaveScreen();
  s.Ui.Con.DimCells(0, ScreenCells, 0x08);
  {
    const std::string ring = s.Env.PublicRing();
    KeyNumber count = 0;
    KeyListRelease release{keys.List, keys.Tags, count};
    keys.Tags.ClearAll();
    count = ReadKeyring(ring, keys.List, config.PgpVersion);
    if (config.EncryptToSelf && !myName.empty()) {
      for (KeyNumber n = 1; n <= count; ++n)
        // In a GnuPG 2 keybox one's own keys are those whose secret part the home holds.
        if (IsOwnKey(keys.List[n], myName) &&
            (keys.List[n].BlockEnd == 0 || HasSecretInHome(ring, keys.List[n])))
          keys.Tags.SetTag(n, true);
    }
    PickKeyRequest request;
    request.KeyringName = ring;
    request.Rows = PickRows(count);
    request.Count = count;
    request.Start = 1;
    // The tags as the list opens, when the addressee's key is among them beside one's own.
    std::vector<const KeyEntry*> openingTags;
    if (config.AddresseeKey) {
      const AddresseeKeys found = FindAddresseeKeys(keys.List, count, ReadAddressee(messageFile),
                                                    static_cast<uint32_t>(std::time(nullptr)));
      if (found.Best != 0) request.Start = found.Best;
      if (found.Tagged != 0 && !IsOwnKey(keys.List[found.Tagged], myName)) {
        keys.Tags.SetTag(found.Tagged, true);
        openingTags = TaggedEntries(keys.List, keys.Tags, count);
      }
    }
    request.Colors = BrowserColors::From(s.Ui.Colors);
    request.Title = "Choose recipient(s) [" + ring + "]";
    const int32_t picked = PickKey(s, keys, request);
    // The addressee's tag, like those of one's own keys, leaves the key under the bar a
    // recipient while the user has tagged nothing else.
    if (picked > 0 && !openingTags.empty() &&
        TaggedEntries(keys.List, keys.Tags, count) == openingTags)
      keys.Tags.SetTag(static_cast<KeyNumber>(picked), true);
    if (picked < 0) {
      pgpResult = -1;
    } else {
      RecipientRequest rules;
      rules.Form = RecipientFormFor(config.PgpVersion);
      rules.CursorKey = static_cast<KeyNumber>(picked);
      rules.MyName = myName;
      rules.KeyringFile = ring;
      const Recipients recipients = BuildRecipients(keys.List, keys.Tags, count, rules);
      if (recipients.LimitStoppedAt != 0)
        screen.MessageBox(TooManyUsersText(recipients.LimitStoppedAt));
      RecipientFile listFile(s.Env.WorkDir);
      if (recipients.UsesListFile() && !listFile.Write(recipients.FileLines)) {
        screen.MessageBox(listFile.FailureText());
        pgpResult = ReportedByItself;
      } else {
        // One reading of TAGLINEINSIGNATURE for both halves of the operation.
        const MessageLayout layout(config.TaglineInSignature);
        // The plain text in the WorkFile and PGP's output go when the operation ends,
        // whatever way it ends.
        ScratchFile work(WorkFilePath(s.Env.WorkDir));
        const BodySpan body = ExtractBody(messageFile, work, layout);
        const RecipientList* onLine = recipients.ForCommand();
        // PGP's output never lands on the message or on a file this run did not make.
        const PgpOutput output = ChoosePgpOutput(s.Env.WorkDir, messageFile);
        ScratchFile pgpOutput(output.Path);
        pgpOutput.Claim();
        const PgpCommand cmd =
            sign ? SignAndEncryptCommand(config.PgpOptions, output.Base,
                                         MyNameArgument(s.Env, config.PgpVersion), onLine)
                 : EncryptCommand(config.PgpOptions, output.Base, onLine);
        pgpResult = static_cast<int16_t>(screen.RunPgp(cmd));
        listFile.Remove();  // PGP has read them, whatever it returned
        work.Remove();
        if (pgpResult == 0) {
          Report(MergeBack(messageFile, output.Path, sign ? OpSignAndEncrypt : OpEncrypt, layout,
                           config.EncKludge, &body),
                 screen);
        }
        screen.WaitAnyKey();
      }
    }
  }
  screen.RestoreScreen();
}

}  // namespace

void Encrypt(const std::string& messageFile, int16_t& pgpResult, Services& s,
             KeyringState& keys, OperationUi& screen) {
  EncryptWith(false, messageFile, pgpResult, s, keys, screen);
}

void SignAndEncrypt(const std::string& messageFile, int16_t& pgpResult, Services& s,
                    KeyringState& keys, OperationUi& screen) {
  EncryptWith(true, messageFile, pgpResult, s, keys, screen);
}

void EncryptToGroupMembers(const std::string& messageFile, const Recipients& recipients,
                           bool sign, const PgpEnvironment& env, const Settings& config,
                           OperationUi& screen) {
  RecipientFile listFile(env.WorkDir);
  if (recipients.UsesListFile() && !listFile.Write(recipients.FileLines)) {
    screen.MessageBox(listFile.FailureText());
    return;
  }
  const MessageLayout layout(config.TaglineInSignature);
  // The plain text in the WorkFile and PGP's output go when the operation ends, whatever
  // way it ends.
  ScratchFile work(WorkFilePath(env.WorkDir));
  const BodySpan body = ExtractBody(messageFile, work, layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
  ScratchFile pgpOutput(output.Path);
  pgpOutput.Claim();
  const int result = screen.RunPgp(
      GroupEncryptCommand(sign, config.PgpOptions, output.Base, recipients.ForCommand()));
  listFile.Remove();
  work.Remove();
  if (result == 0)
    Report(MergeBack(messageFile, output.Path, HotkeyEncrypt, layout, config.EncKludge, &body),
           screen);
}

void EncryptMessage(Services& s, KeyringState& keys, int16_t& pgpResult, bool sign) {
  ScreenOperationUi screen(s.Ui, s.Env.PgpProgram());
  EncryptWith(sign, s.Env.MessageFile, pgpResult, s, keys, screen);
}

}  // namespace wx
