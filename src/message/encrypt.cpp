#include "message/encrypt.h"

#include "keyring/keyring_reader.h"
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
  const Settings& config = s.settings;
  const std::string myName = s.env.myName;
  screen.SaveScreen();
  s.ui.con.DimCells(0, ScreenCells, 0x08);
  {
    const std::string ring = s.env.PublicRing();
    KeyNumber count = 0;
    KeyListRelease release{keys.list, keys.tags, count};
    keys.tags.ClearAll();
    count = ReadKeyring(ring, keys.list, config.PgpVersion);
    if (config.EncryptToSelf && !myName.empty()) {
      for (KeyNumber n = 1; n <= count; ++n)
        // In a GnuPG 2 keybox one's own keys are those whose secret part the home holds.
        if (IsOwnKey(keys.list[n], myName) &&
            (keys.list[n].BlockEnd == 0 || HasSecretInHome(ring, keys.list[n])))
          keys.tags.SetTag(n, true);
    }
    PickKeyRequest request;
    request.keyringName = ring;
    request.rows = PickRows(count);
    request.count = count;
    request.start = 1;
    request.colors = BrowserColors::From(s.ui.colors);
    request.title = "Choose recipient(s) [" + ring + "]";
    const int32_t picked = PickKey(s, keys, request);
    if (picked < 0) {
      pgpResult = -1;
    } else {
      RecipientRequest rules;
      rules.form = RecipientFormFor(config.PgpVersion);
      rules.cursorKey = static_cast<KeyNumber>(picked);
      rules.myName = myName;
      const Recipients recipients = BuildRecipients(keys.list, keys.tags, count, rules);
      if (recipients.limitStoppedAt != 0)
        screen.MessageBox(TooManyUsersText(recipients.limitStoppedAt));
      RecipientFile listFile(s.env.workDir);
      if (recipients.UsesListFile() && !listFile.Write(recipients.fileLines)) {
        screen.MessageBox(listFile.FailureText());
        pgpResult = ReportedByItself;
      } else {
        // One reading of TAGLINEINSIGNATURE for both halves of the operation.
        const MessageLayout layout(config.TaglineInSignature);
        // The plain text in the WorkFile and PGP's output go when the operation ends,
        // whatever way it ends.
        ScratchFile work(WorkFilePath(s.env.workDir));
        const BodySpan body = ExtractBody(messageFile, work, layout);
        const RecipientList* onLine = recipients.ForCommand();
        // PGP's output never lands on the message or on a file this run did not make.
        const PgpOutput output = ChoosePgpOutput(s.env.workDir, messageFile);
        ScratchFile pgpOutput(output.Path);
        pgpOutput.Claim();
        const PgpCommand cmd =
            sign ? SignAndEncryptCommand(config.PgpOptions, output.Base,
                                         MyNameArgument(s.env, config.PgpVersion), onLine)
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
  RecipientFile listFile(env.workDir);
  if (recipients.UsesListFile() && !listFile.Write(recipients.fileLines)) {
    screen.MessageBox(listFile.FailureText());
    return;
  }
  const MessageLayout layout(config.TaglineInSignature);
  // The plain text in the WorkFile and PGP's output go when the operation ends, whatever
  // way it ends.
  ScratchFile work(WorkFilePath(env.workDir));
  const BodySpan body = ExtractBody(messageFile, work, layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(env.workDir, messageFile);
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
  ScreenOperationUi screen(s.ui, s.env.PgpProgram());
  EncryptWith(sign, s.env.messageFile, pgpResult, s, keys, screen);
}

}  // namespace wx
