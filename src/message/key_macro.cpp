#include "message/key_macro.h"

#include <unistd.h>

#include "keyring/key_comment.h"
#include "keyring/key_extract.h"
#include "keyring/keyring_reader.h"
#include "message/message_rewrite.h"
#include "pgprun/recipients.h"
#include "platform/locale_text.h"
#include "support/end_of_run.h"
#include "support/line_scan.h"
#include "support/open_file.h"
#include "support/scratch_file.h"
#include "support/strings.h"
#include "support/text_file.h"
#include "ui/directory_wait.h"
#include "ui/message_box.h"
#include "ui/wait_key.h"

namespace wx {

namespace {
constexpr std::string_view KeyMacro = "[PGPKEY]";
}  // namespace

bool IsKeyMacroLine(std::string_view line) {
  // The whole line must match, so "[pgpkey]" counts but a blank before or after it does not. The
  // size test comes first and spares other lines the upper-case copy.
  return line.size() == KeyMacro.size() && UpperCase(line) == KeyMacro;
}

void InsertKeyBlock(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                    const std::function<void(std::string_view)>& write) {
  const std::string ring = env.PublicRing();
  KeyNumber count = 0;
  KeyListRelease release{keys.List, keys.Tags, count};
  keys.Tags.ClearAll();
  count = ReadBothKinds(env.ClassicPubringPath, ring, keys.List, settings.PgpVersion);
  KeyNumber start = 1;
  for (KeyNumber n = 1; n <= count; ++n)
    if (IsOwnKey(keys.List[n], env.MyName)) start = n;
  PickKeyRequest request;
  request.KeyringName = ring;
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = start;
  request.Colors = BrowserColors::From(ui.Colors);
  request.Title = "Choose key to add [" + ring + "]";
  const int32_t picked = PickKey(ui, settings, env, keys, request);
  if (picked < 0) return;
  const KeyNumber cursor = static_cast<KeyNumber>(picked);
  const ExtractSetup setup{env.WorkDir, settings.PgpVersion, env.PgpDir};
  if (ExtractTaggedKeys(keys.List, keys.Tags, ring, count, cursor, setup) == 0) return;
  // The extracts only carry the block into the message: they go when it is written.
  const auto extract = [&env](const char* name) {
    return env.WorkDir.empty() ? std::string(name) : env.WorkDir + "/" + name;
  };
  ScratchFile binary(extract(TmpKeysPgpName)), armor(extract(TmpKeysAscName));
  binary.Made();
  armor.Made();

  TextReader armored;
  const std::string& asc = armor.Path();
  if (!armored.Open(asc)) {
    MessageBox(ui, "Could not find public key file!", 0);
    return;
  }
  bool anyTagged = false;
  for (KeyNumber n = 1; n <= count; ++n) anyTagged = anyTagged || keys.Tags.IsTagged(n);
  std::string_view line;
  while (armored.ReadLine(line)) {
    write(line);
    if (line.substr(0, 8) != "Version:") continue;
    for (KeyNumber n = 1; n <= count; ++n) {
      if (anyTagged ? !keys.Tags.IsTagged(n) : n != cursor) continue;
      for (const std::string& c : KeyCommentLines(keys.List[n], settings.KeyComment)) write(c);
    }
  }
}

void ExpandKeyMacro(const std::string& messageFile, Ui& ui, const Settings& settings,
                    PgpEnvironment& env, KeyringState& keys) {
  const int fd = OpenRegularFile(messageFile);
  if (fd < 0) {
    ui.Con.WriteLine("\xFE File " + SystemTextToCp437(messageFile) + " not found!");
    WaitAnyKey(ui);
    throw EndOfRun{exit_status::MessageNotFound, MessageFileReason(messageFile)};
  }
  ::close(fd);
  // Most messages hold no macro: they are only read (at the speed the file is read, not
  // line by line), so that this works where nothing may be written.
  int readError = 0;
  const bool hasMacro = HasLineIgnoringCase(messageFile, KeyMacro, readError);
  if (readError != 0) {
    MessageBox(ui, "Error: cannot write message " + messageFile, 0);
    return;
  }
  if (!hasMacro) return;

  // The key extracts in the current directory and the RewriteFile are this run's alone.
  DirectoryLock lock = OperationLock(env.WorkDir, messageFile);
  if (!WaitForDirectories(ui, lock)) return;
  TextReader in;
  MessageRewrite rewrite(messageFile);
  if (auto failed = StartRewrite(messageFile, in, rewrite)) {
    MessageBox(ui, failed->Box, 0);
    return;
  }
  const auto write = [&rewrite](std::string_view l) { rewrite.WriteLine(l); };
  std::string_view line;
  // The new message ends its lines as the old one did (see StartRewrite), and a last
  // line without a line end keeps none.
  while (in.ReadLine(line)) {
    if (IsKeyMacroLine(line))
      InsertKeyBlock(ui, settings, env, keys, write);
    else
      rewrite.WriteLineAsRead(line, in.LastHadLineEnd());
  }
  if (auto failed = FinishRewrite({&in}, rewrite)) MessageBox(ui, failed->Box, 0);
}

}  // namespace wx
