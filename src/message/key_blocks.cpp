#include "message/key_blocks.h"

#include <unistd.h>

#include <optional>

#include "message/message_files.h"
#include "message/message_rewrite.h"
#include "pgprun/screen_operation_ui.h"
#include "platform/partial_files.h"
#include "platform/locale_text.h"
#include "support/end_of_run.h"
#include "support/pgp_environment.h"
#include "support/run_time_error.h"
#include "support/text_file.h"
#include "ui/message_box.h"
#include "ui/wait_key.h"

namespace wx {

namespace {

bool Has(std::string_view line, const char* marker) {
  return line.find(marker) != std::string_view::npos;
}

// The "-!---" form reaches PGP as "-----": the "!" of the marker becomes "-".
void Unbang(std::string& line, const char* marker) {
  const size_t at = line.find(marker);
  if (at != std::string::npos) line[at + 1] = '-';
}

// Writes the block that starts at line (cleaned already) up to the line holding end,
// or to the end of the message; line is left holding the last line read.
void CopyBlock(TextReader& in, TextWriter& out, std::string& line, const char* end, bool dashes) {
  std::string raw;
  while (!Has(line, end)) {
    out.WriteLine(line);
    if (!in.ReadLine(raw)) return;  // no end line: everything up to here went
    line = CleanKeyBlockLine(raw, false, dashes);
  }
  if (!dashes) Unbang(line, end);
  out.WriteLine(line);
}

}  // namespace

std::string CleanKeyBlockLine(std::string_view line, bool beginLine, bool dashEscapes) {
  std::string s(line);
  const size_t quote = s.find('>');
  if (quote != std::string::npos && (beginLine || quote < 14)) s.erase(0, quote + 1);
  const size_t text = s.find_first_not_of(" >");
  s.erase(0, text == std::string::npos ? s.size() : text);
  if (dashEscapes)
    while (s.compare(0, 2, "- ") == 0) s.erase(0, 2);
  return s;
}

bool CopyKeyBlocks(const std::string& messageFile, const std::string& workFile) {
  TextReader in;
  if (!in.Open(messageFile)) RaiseFileError(in.Error(), "cannot open " + messageFile);
  ScratchFile work(workFile);
  const bool found = CopyKeyBlocks(in, messageFile, work);
  work.Keep();
  return found;
}

bool CopyKeyBlocks(TextReader& in, const std::string& messageFile, ScratchFile& work) {
  const std::string& workFile = work.Path();
  // Creating the WorkFile over the message itself would lose the message.
  if (SameFile(messageFile, workFile)) RaiseFileError(EEXIST, "cannot create " + workFile);
  TextWriter out;
  std::optional<partial_files::HoldEndSignals> hold(std::in_place);
  if (!out.Create(workFile)) RaiseFileError(out.Error(), "cannot create " + workFile);
  work.Made(out.Descriptor());
  hold.reset();
  bool found = false;
  std::string line;
  while (in.ReadLine(line)) {
    if (Has(line, BeginKeyBlock)) {
      found = true;
      line = CleanKeyBlockLine(line, true, true);
      CopyBlock(in, out, line, EndKeyBlock, true);
    }
    // The same line may begin the other form (it is the end line of a block just copied).
    if (Has(line, BeginKeyBlockBang)) {
      found = true;
      line = CleanKeyBlockLine(line, true, false);
      Unbang(line, BeginKeyBlockBang);
      CopyBlock(in, out, line, EndKeyBlockBang, false);
    }
  }
  if (in.Failed()) RaiseFileError(in.Error(), "cannot read " + messageFile);
  if (!out.Close()) RaiseFileError(out.Error(), "cannot write " + workFile);
  return found;
}

std::optional<OperationResult> GrabKeyBlocks(const std::string& messageFile,
                                             const std::string& options, const std::string& workDir,
                                             Ui& ui, OperationUi& screen) {
  ui.Con.WriteLine("");
  // Opened once, by the reader that copies it: a directory or a FIFO in the message's
  // place is refused as a missing message is.
  TextReader in;
  if (!in.Open(messageFile)) {
    ui.Con.WriteLine("\xFE File " + SystemTextToCp437(messageFile) + " not found!");
    WaitAnyKey(ui);
    throw EndOfRun{exit_status::MessageNotFound, MessageFileReason(messageFile)};
  }
  DirectoryLock lock({workDir});
  if (!screen.HoldDirectories(lock)) return OperationResult::Cancelled();
  ScratchFile work(WorkFilePath(workDir));
  const bool found = CopyKeyBlocks(in, messageFile, work);
  in.Close();
  std::optional<OperationResult> pgpResult;
  if (found) {
    ui.Con.SaveScreen();
    pgpResult = OperationResult::PgpExit(screen.RunPgp(GrabKeysCommand(options)));
    // PGP's last words ("No new keys added") stay until the user has read them.
    screen.WaitAnyKey();
    ui.Con.RestoreScreenWiped();
  }
  work.Remove();
  return pgpResult;
}

}  // namespace wx

namespace wx {

OperationResult GrabKeyBlocksFromMenu(Ui& ui, const PgpEnvironment& env,
                                      const std::string& options) {
  ScreenOperationUi screen(ui, env.PgpProgram());
  if (const auto pgpResult = GrabKeyBlocks(env.MessageFile, options, "", ui, screen))
    return *pgpResult;
  ui.Con.CursorOff();
  MessageBox(ui, NoKeyBlocksText, 0);
  return OperationResult::Ok();
}

}  // namespace wx
