#include "message/message_operations.h"

#include <unistd.h>

#include "message/collar.h"
#include "message/merge_back.h"
#include "message/message_files.h"
#include "message/work_file.h"
#include "platform/file_lookup.h"

namespace wx {

bool Report(const MessageResult& r, OperationUi& ui) {
  if (!r.ScreenLine.empty()) ui.WriteLine(r.ScreenLine);
  if (!r.Box.empty()) ui.MessageBox(r.Box);
  return r.Ok();
}

namespace {

// Sign and ClearSign differ only in the command; true when the message was rebuilt.
bool SignWith(bool clear, const std::string& message_file, int16_t& pgp_result,
              uint16_t menu_choice, const PgpEnvironment& env, const Settings& config,
              OperationUi& ui) {
  // One reading of TAGLINEINSIGNATURE for both halves of the operation.
  const MessageLayout layout(config.TaglineInSignature);
  ui.SaveScreen();
  ui.ClearScreen();
  const BodySpan body = ExtractBody(message_file, WorkFilePath(env.workDir), layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(env.workDir, message_file);
  const PgpCommand cmd = clear ? ClearSignCommand(config.PgpOptions, output.Base, env.myName)
                               : SignCommand(config.PgpOptions, output.Base, env.myName);
  pgp_result = static_cast<int16_t>(ui.RunPgp(cmd));
  bool merged = false;
  if (pgp_result == 0) {
    merged = Report(
        MergeBack(message_file, output.Path, menu_choice, layout, config.EncKludge, &body), ui);
  }
  ui.WaitAnyKey();
  ui.RestoreScreen();
  return merged;
}

}  // namespace

void Sign(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
          const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  SignWith(false, message_file, pgp_result, menu_choice, env, config, ui);
}

void ClearSign(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
               const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  SignWith(true, message_file, pgp_result, menu_choice, env, config, ui);
}

void ClearSignAndCollar(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
                        const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  // A merge that failed has been reported already; collaring the old text would only
  // add a misleading "Clearsig not found".
  if (SignWith(true, message_file, pgp_result, menu_choice, env, config, ui) && pgp_result == 0)
    CollarMessage(message_file, pgp_result, ui);
}

void CollarMessage(const std::string& message_file, int16_t& pgp_result, OperationUi& ui) {
  const MessageResult r = Collar(message_file);
  pgp_result = r.Code;
  Report(r, ui);
}

void UncollarMessage(const std::string& message_file, int16_t& pgp_result, OperationUi& ui) {
  const MessageResult r = Uncollar(message_file);
  pgp_result = r.Code;
  Report(r, ui);
}

void CheckSignature(const std::string& message_file, int16_t& pgp_result,
                    const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  ui.SaveScreen();
  // A collared message is read uncollared into the WorkFile; the message itself is never
  // rewritten, so nothing can leave it uncollared.
  const bool was_collared = IsCollared(message_file);
  pgp_result = ExtractArmor(message_file, WorkFilePath(env.workDir), was_collared);
  if (pgp_result != 0) {
    ui.HideCursor();
    ui.MessageBox("Could not find PGP signed message...");
    pgp_result = 0;
  } else {
    const PgpOutput output = ChoosePgpOutput(env.workDir, message_file);
    pgp_result =
        static_cast<int16_t>(ui.RunPgp(CheckSignatureCommand(config.PgpOptions, output.Base)));
    // A free name: whatever is there now was written by this run's PGP.
    ::unlink(output.Path.c_str());
    ui.WaitAnyKey();
  }
  // A collared message ends with the result of collaring it again, as it always has.
  if (was_collared) pgp_result = 0;
  ui.RestoreScreen();
}

void Decrypt(const std::string& message_file, int16_t& pgp_result, const PgpEnvironment& env,
             const Settings& config, const BadSignatureSearch& badSignature, OperationUi& ui) {
  const MessageResult uncollared = Uncollar(message_file);
  if (!Report(uncollared, ui)) {
    pgp_result = uncollared.Code;
    return;
  }
  const std::string work = WorkFilePath(env.workDir);
  pgp_result = ExtractArmor(message_file, work);
  if (pgp_result != 0) {
    ui.HideCursor();
    ui.MessageBox("Could not find PGP message...");
    ui.ShowCursor();
    return;
  }
  ui.SaveScreen();
  const PgpOutput chosen = ChoosePgpOutput(env.workDir, message_file);
  pgp_result = static_cast<int16_t>(ui.RunPgp(DecryptCommand(config.PgpOptions, chosen.Base)));
  const std::string& output = chosen.Path;
  // A signature that does not verify gives 30, but PGP has still written the plain text:
  // that is merged, so that the warning block tells the user.
  const bool bad_signature = pgp_result == kPgpSignatureCheckError && FileExists(output);
  if (pgp_result != 0 && !bad_signature) {
    ::unlink(work.c_str());
  } else {
    const std::vector<std::string> warning = badSignature.WarningBlock(ui.ScreenText());
    Report(MergeDecrypted(message_file, output, warning), ui);
  }
  ui.WaitAnyKey();
  ui.RestoreScreen();
}

}  // namespace wx
