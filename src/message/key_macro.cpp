#include "message/key_macro.h"

#include <unistd.h>

#include "keyring/key_comment.h"
#include "keyring/key_extract.h"
#include "keyring/keyring_reader.h"
#include "message/message_rewrite.h"
#include "pgprun/recipients.h"
#include "platform/locale_text.h"
#include "support/end_of_run.h"
#include "support/scratch_file.h"
#include "support/strings.h"
#include "support/text_file.h"
#include "ui/message_box.h"
#include "ui/wait_key.h"

namespace wx {

bool IsKeyMacroLine(std::string_view line) {
  // Only a line of the macro's length is upper-cased: a large message is looked through
  // at start-up without a string made for each of its lines.
  constexpr std::string_view Macro = "[PGPKEY]";
  return line.size() == Macro.size() && UpperCase(line) == Macro;
}

void InsertKeyBlock(Services& s, KeyringState& keys,
                    const std::function<void(std::string_view)>& write) {
  const std::string ring = s.env.PublicRing();
  KeyNumber count = 0;
  KeyListRelease release{keys.list, keys.tags, count};
  keys.tags.ClearAll();
  count = ReadKeyring(ring, keys.list, s.settings.PgpVersion);
  KeyNumber start = 1;
  for (KeyNumber n = 1; n <= count; ++n)
    if (IsOwnKey(keys.list[n], s.env.myName)) start = n;
  PickKeyRequest request;
  request.keyringName = ring;
  request.rows = PickRows(count);
  request.count = count;
  request.start = start;
  request.colors = BrowserColors::From(s.ui.colors);
  request.title = "Choose key to add [" + ring + "]";
  const int32_t picked = PickKey(s, keys, request);
  if (picked < 0) return;
  const KeyNumber cursor = static_cast<KeyNumber>(picked);
  const ExtractSetup setup{s.env.workDir, s.settings.PgpVersion, s.env.pgpDir};
  if (ExtractTaggedKeys(keys.list, keys.tags, ring, count, cursor, setup) == 0) return;
  // The extracts only carry the block into the message: they go when it is written.
  const auto extract = [&s](const char* name) {
    return s.env.workDir.empty() ? std::string(name) : s.env.workDir + "/" + name;
  };
  ScratchFile binary(extract(TmpKeysPgpName)), armor(extract(TmpKeysAscName));
  binary.Made();
  armor.Made();

  TextReader armored;
  const std::string& asc = armor.Path();
  if (!armored.Open(asc)) {
    MessageBox(s.ui, "Could not find public key file!", 0);
    return;
  }
  bool anyTagged = false;
  for (KeyNumber n = 1; n <= count; ++n) anyTagged = anyTagged || keys.tags.IsTagged(n);
  std::string_view line;
  while (armored.ReadLine(line)) {
    write(line);
    if (line.substr(0, 8) != "Version:") continue;
    for (KeyNumber n = 1; n <= count; ++n) {
      if (anyTagged ? !keys.tags.IsTagged(n) : n != cursor) continue;
      for (const std::string& c : KeyCommentLines(keys.list[n], s.settings.KeyComment)) write(c);
    }
  }
}

void ExpandKeyMacro(const std::string& messageFile, Services& s, KeyringState& keys) {
  TextReader in;
  if (!in.Open(messageFile)) {
    s.ui.con.WriteLine("\xFE File " + SystemTextToCp437(messageFile) + " not found!");
    WaitAnyKey(s.ui);
    throw EndOfRun{exit_status::MessageNotFound, MessageFileReason(messageFile)};
  }
  // Most messages hold no macro: they are only read, so that this works where nothing
  // may be written.
  bool hasMacro = false;
  std::string_view line;
  while (!hasMacro && in.ReadLine(line)) hasMacro = IsKeyMacroLine(line);
  const bool readFailed = in.Failed();
  in.Close();
  if (readFailed) {
    MessageBox(s.ui, "Error: cannot write message " + messageFile, 0);
    return;
  }
  if (!hasMacro) return;

  MessageRewrite rewrite(messageFile);
  if (auto failed = StartRewrite(messageFile, in, rewrite)) {
    MessageBox(s.ui, failed->Box, 0);
    return;
  }
  const auto write = [&rewrite](std::string_view l) { rewrite.WriteLine(l); };
  // The new message ends its lines as the old one did (see StartRewrite), and a last
  // line without a line end keeps none.
  while (in.ReadLine(line)) {
    if (IsKeyMacroLine(line))
      InsertKeyBlock(s, keys, write);
    else
      rewrite.WriteLineAsRead(line, in.LastHadLineEnd());
  }
  if (auto failed = FinishRewrite({&in}, rewrite)) MessageBox(s.ui, failed->Box, 0);
}

}  // namespace wx
