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

// Sign and ClearSign differ only in the command; true when the message was rebuilt.
bool SignWith(bool clear, const std::string& messageFile, int16_t& pgpResult,
              uint16_t menuChoice, const PgpEnvironment& env, const Settings& config,
              OperationUi& ui) {
  // One reading of TAGLINEINSIGNATURE for both halves of the operation.
  const MessageLayout layout(config.TaglineInSignature);
  // The files of this operation are its own until it is done with them.
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) {
    pgpResult = ReportedByItself;
    return false;
  }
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
  pgpResult = static_cast<int16_t>(ui.RunPgp(cmd));
  work.Remove();
  bool merged = false;
  if (pgpResult == 0) {
    merged = Report(
        MergeBack(messageFile, output.Path, menuChoice, layout, config.EncKludge, &body), ui);
  }
  ui.WaitAnyKey();
  ui.RestoreScreen();
  return merged;
}

}  // namespace

void Sign(const std::string& messageFile, int16_t& pgpResult, uint16_t menuChoice,
          const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  SignWith(false, messageFile, pgpResult, menuChoice, env, config, ui);
}

void ClearSign(const std::string& messageFile, int16_t& pgpResult, uint16_t menuChoice,
               const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  SignWith(true, messageFile, pgpResult, menuChoice, env, config, ui);
}

void ClearSignAndCollar(const std::string& messageFile, int16_t& pgpResult, uint16_t menuChoice,
                        const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  // A merge that failed has been reported already; collaring the old text would only
  // add a misleading "Clearsig not found".
  if (SignWith(true, messageFile, pgpResult, menuChoice, env, config, ui) && pgpResult == 0)
    CollarMessage(messageFile, pgpResult, ui);
}

void CollarMessage(const std::string& messageFile, int16_t& pgpResult, OperationUi& ui) {
  DirectoryLock lock({RewriteDirectory(messageFile)});  // the RewriteFile's
  if (!ui.HoldDirectories(lock)) {
    pgpResult = ReportedByItself;
    return;
  }
  const MessageResult r = Collar(messageFile);
  pgpResult = r.Code;
  Report(r, ui);
}

void UncollarMessage(const std::string& messageFile, int16_t& pgpResult, OperationUi& ui) {
  DirectoryLock lock({RewriteDirectory(messageFile)});  // the RewriteFile's
  if (!ui.HoldDirectories(lock)) {
    pgpResult = ReportedByItself;
    return;
  }
  const MessageResult r = Uncollar(messageFile);
  pgpResult = r.Code;
  Report(r, ui);
}

void CheckSignature(const std::string& messageFile, int16_t& pgpResult,
                    const PgpEnvironment& env, const Settings& config, OperationUi& ui) {
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) {
    pgpResult = ReportedByItself;
    return;
  }
  ui.SaveScreen();
  // A collared message is read uncollared into the WorkFile; the message itself is never
  // rewritten, so nothing can leave it uncollared.
  const bool wasCollared = IsCollared(messageFile);
  ScratchFile work(WorkFilePath(env.WorkDir));
  pgpResult = ExtractArmor(messageFile, work, wasCollared);
  if (pgpResult != 0) {
    work.Remove();
    ui.HideCursor();
    ui.MessageBox("Could not find PGP signed message...");
    pgpResult = 0;
  } else {
    const PgpOutput output = ChoosePgpOutput(env.WorkDir, messageFile);
    // A free name: whatever is there now was written by this run's PGP.
    ScratchFile pgpOutput(output.Path);
    pgpOutput.Claim();
    pgpResult =
        static_cast<int16_t>(ui.RunPgp(CheckSignatureCommand(config.PgpOptions, output.Base)));
    work.Remove();
    pgpOutput.Remove();
    ui.WaitAnyKey();
  }
  // A collared message ends with the result of collaring it again, as it always has.
  if (wasCollared) pgpResult = 0;
  ui.RestoreScreen();
}

void Decrypt(const std::string& messageFile, int16_t& pgpResult, const PgpEnvironment& env,
             const Settings& config, const BadSignatureSearch& badSignature, OperationUi& ui) {
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!ui.HoldDirectories(lock)) {
    pgpResult = ReportedByItself;
    return;
  }
  const MessageResult uncollared = Uncollar(messageFile);
  if (!Report(uncollared, ui)) {
    pgpResult = uncollared.Code;
    return;
  }
  ScratchFile work(WorkFilePath(env.WorkDir));
  pgpResult = ExtractArmor(messageFile, work);
  if (pgpResult != 0) {
    work.Remove();
    ui.HideCursor();
    ui.MessageBox("Could not find PGP message...");
    ui.ShowCursor();
    return;
  }
  ui.SaveScreen();
  const PgpOutput chosen = ChoosePgpOutput(env.WorkDir, messageFile);
  ScratchFile pgpOutput(chosen.Path);
  pgpOutput.Claim();
  pgpResult = static_cast<int16_t>(ui.RunPgp(DecryptCommand(config.PgpOptions, chosen.Base)));
  work.Remove();
  const std::string& output = chosen.Path;
  // A signature that does not verify gives 30, but PGP has still written the plain text:
  // that is merged, so that the warning block tells the user.
  const bool signatureFailed = pgpResult == PgpSignatureCheckError && FileExists(output);
  if (pgpResult == 0 || signatureFailed) {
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
}

}  // namespace wx
