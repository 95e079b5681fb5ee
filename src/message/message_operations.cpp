#include "message/message_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "message/collar.h"
#include "message/merge_back.h"
#include "message/message_rewrite.h"
#include "message/message_files.h"
#include "message/work_file.h"
#include "pgprun/user_id_argument.h"
#include "platform/file_lookup.h"
#include "support/scratch_file.h"

namespace wx {

std::string DecryptedTextKeptText(const std::string& outputFile) {
  return "\xFE Decrypted text kept in " + outputFile;
}

bool Report(const MessageResult& r, OperationUi& ui) {
  if (!r.ScreenLine.empty()) ui.WriteLine(r.ScreenLine);
  if (!r.Box.empty()) ui.MessageBox(r.Box);
  return r.Ok();
}

namespace {

// A plain text kept for the user is theirs alone to read, whatever PGP's umask made it.
void KeepToOwner(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    (void)::fchmod(fd, 0600);
  ::close(fd);
}

// What signing ends with: PGP's exit code, and whether the message was rebuilt.
struct SignOutcome {
  OperationResult Result;
  bool Merged;
};

// Sign and ClearSign differ only in the command.
SignOutcome SignWith(bool clear, const std::string& messageFile, uint16_t menuChoice,
                     const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  // One reading of TAGLINEINSIGNATURE for both halves of the operation.
  const MessageLayout layout(config.TaglineInSignature);
  // The files of this operation are its own until it is done with them.
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) return {OperationResult::Cancelled(), false};
  ui.SaveScreen();
  ui.ClearScreen();
  // The WorkFile and PGP's output go when the operation ends, whatever way it ends.
  ScratchFile work(WorkFilePath(env.WorkDir));
  const BodySpan body = ExtractBody(messageFile, work, layout);
  // PGP's output never lands on the message or on a file this run did not make.
  const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
  ScratchFile pgpOutput(output.Path);
  pgpOutput.Claim();
  const std::string myName = MyNameArgument(env, config.PgpVersion);
  const PgpCommand cmd = clear ? ClearSignCommand(config.PgpOptions, output.Base, myName)
                               : SignCommand(config.PgpOptions, output.Base, myName);
  const OperationResult pgpResult = OperationResult::PgpExit(ui.RunPgp(cmd));
  pgpOutput.ChildEnded();
  work.Remove();
  bool merged = false;
  if (pgpResult.IsOk()) {
    merged = Report(
        MergeBack(messageFile, output.Path, menuChoice, layout, config.EncKludge, &body), ui);
  }
  ui.WaitAnyKey();
  ui.RestoreScreen();
  return {pgpResult, merged};
}

}  // namespace

OperationResult Sign(const std::string& messageFile, uint16_t menuChoice, const PgpEnvironment& env,
                     const Settings& config, OperationUi& ui) {
  return SignWith(false, messageFile, menuChoice, env, config, ui).Result;
}

OperationResult ClearSign(const std::string& messageFile, uint16_t menuChoice,
                          const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  return SignWith(true, messageFile, menuChoice, env, config, ui).Result;
}

OperationResult ClearSignAndCollar(const std::string& messageFile, uint16_t menuChoice,
                                   const PgpEnvironment& env, const Settings& config,
                                   OperationUi& ui) {
  const SignOutcome clearSigned = SignWith(true, messageFile, menuChoice, env, config, ui);
  // A merge that failed has been reported already; collaring the old text would only
  // add a misleading "Clearsig not found".
  if (clearSigned.Merged && clearSigned.Result.IsOk()) return CollarMessage(messageFile, ui);
  return clearSigned.Result;
}

OperationResult CollarMessage(const std::string& messageFile, OperationUi& ui) {
  DirectoryLock lock({RewriteDirectory(messageFile)});  // the RewriteFile's
  if (!ui.HoldDirectories(lock)) return OperationResult::Cancelled();
  const MessageResult r = Collar(messageFile);
  Report(r, ui);
  return ResultOf(r);
}

OperationResult UncollarMessage(const std::string& messageFile, OperationUi& ui) {
  DirectoryLock lock({RewriteDirectory(messageFile)});  // the RewriteFile's
  if (!ui.HoldDirectories(lock)) return OperationResult::Cancelled();
  const MessageResult r = Uncollar(messageFile);
  Report(r, ui);
  return ResultOf(r);
}

OperationResult CheckSignature(const std::string& messageFile, const PgpEnvironment& env,
                               const Settings& config, OperationUi& ui) {
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) return OperationResult::Cancelled();
  OperationResult pgpResult = OperationResult::Ok();
  ui.SaveScreen();
  // A collared message is read uncollared into the WorkFile; the message itself is never
  // rewritten, so nothing can leave it uncollared.
  const bool wasCollared = IsCollared(messageFile);
  ScratchFile work(WorkFilePath(env.WorkDir));
  if (ExtractArmor(messageFile, work, wasCollared) != 0) {
    work.Remove();
    ui.HideCursor();
    ui.MessageBox("Could not find PGP signed message...");
  } else {
    const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
    // A free name: whatever is there now was written by this run's PGP.
    ScratchFile pgpOutput(output.Path);
    pgpOutput.Claim();
    pgpResult =
        OperationResult::PgpExit(ui.RunPgp(CheckSignatureCommand(config.PgpOptions, output.Base)));
    pgpOutput.ChildEnded();
    work.Remove();
    pgpOutput.Remove();
    ui.WaitAnyKey();
  }
  // A collared message ends with the result of collaring it again, as it always has.
  if (wasCollared) pgpResult = OperationResult::Ok();
  ui.RestoreScreen();
  return pgpResult;
}

OperationResult Decrypt(const std::string& messageFile, const PgpEnvironment& env,
                        const Settings& config, const BadSignatureSearch& badSignature,
                        OperationUi& ui) {
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) return OperationResult::Cancelled();
  const MessageResult uncollared = Uncollar(messageFile);
  if (!Report(uncollared, ui)) return ResultOf(uncollared);
  ScratchFile work(WorkFilePath(env.WorkDir));
  if (ExtractArmor(messageFile, work) != 0) {
    work.Remove();
    ui.HideCursor();
    ui.MessageBox("Could not find PGP message...");
    ui.ShowCursor();
    return OperationResult::Reported();
  }
  ui.SaveScreen();
  const PgpOutput chosen = ChoosePgpOutput(env.WorkDir, messageFile);
  ScratchFile pgpOutput(chosen.Path);
  pgpOutput.Claim();
  const int pgpExit = ui.RunPgp(DecryptCommand(config.PgpOptions, chosen.Base));
  pgpOutput.ChildEnded();
  work.Remove();
  const std::string& output = chosen.Path;
  // A signature that does not verify gives 30, but PGP has still written the plain text:
  // that is merged, so that the warning block tells the user.
  const bool signatureFailed = pgpExit == PgpSignatureCheckError && FileExists(output);
  if (pgpExit == 0 || signatureFailed) {
    const std::vector<std::string> warning = badSignature.WarningBlock(ui.ScreenText());
    const MessageResult merged = MergeDecrypted(messageFile, output, warning);
    Report(merged, ui);
    // The plain text the user asked for could not go into the message: it stays where
    // PGP wrote it, and the screen says where.
    if (!merged.Box.empty() && FileExists(output)) {
      pgpOutput.Keep();
      KeepToOwner(output);
      ui.WriteLine(DecryptedTextKeptText(output));
    }
  }
  ui.WaitAnyKey();
  ui.RestoreScreen();
  return OperationResult::PgpExit(pgpExit);
}

}  // namespace wx
