#include "editor/key_insert.h"

#include <vector>

#include "keyring/fingerprint.h"
#include "keyring/key_browser.h"
#include "keyring/key_comment.h"
#include "keyring/key_extract.h"
#include "keyring/keyring_reader.h"
#include "platform/file_lookup.h"
#include "support/scratch_file.h"
#include "support/text_file.h"
#include "support/directory_lock.h"
#include "ui/directory_wait.h"
#include "ui/message_box.h"

namespace wx {

namespace {

// The public keyring read into the key list, and the key a pick starts on: the last one
// whose user ID holds MyName, else the first.
struct ReadRing {
  std::string Path;
  KeyNumber Count = 0;
  KeyNumber Start = 1;
};

ReadRing ReadPublicRing(EditorContext& ctx) {
  ReadRing r;
  r.Path = ctx.Env.PublicRing();
  r.Count = ReadKeyring(r.Path, ctx.Keyring.List, ctx.Settings.PgpVersion);
  for (KeyNumber i = 1; i <= r.Count; ++i)
    if (ctx.Keyring.List[i].UserId.find(ctx.Env.MyName) != std::string::npos) r.Start = i;
  return r;
}

int32_t Pick(EditorContext& ctx, const ReadRing& ring, const EditRequest& c, int y1,
             const std::string& title) {
  PickKeyRequest request;
  request.KeyringName = ring.Path;
  request.Rows = PickRows(ring.Count);
  request.Count = ring.Count;
  request.Start = ring.Start;
  request.Colors = {c.Bar, c.Border, c.Title, c.Normal, c.Highlight};
  request.X1 = 1;
  request.Y1 = y1;
  request.X2 = 80;
  request.Y2 = y1 + 14;
  request.Title = title;
  return PickKey(ctx.Ui, ctx.Settings, ctx.Env, ctx.Keyring, request);
}

void EmptyKeys(EditorContext& ctx, const ReadRing& ring) {
  ClearKeyList(ctx.Keyring.List, ring.Count);
  ctx.Keyring.Tags.ClearAll();
}

}  // namespace

KeyBlock AddKeyBlock(EditorContext& ctx, const std::string& file, const EditRequest& colors) {
  KeyBlock block;
  if (ctx.IsSignedFile && ctx.IsSignedFile(file)) {
    MessageBox(ctx.Ui, "Message is signed. Remove signature and try again", 0);
    return block;
  }
  const ReadRing ring = ReadPublicRing(ctx);
  const int32_t picked = Pick(ctx, ring, colors, 7, "Choose key to add");
  // The key extracts lie under fixed names: another run's must not be taken for these.
  DirectoryLock lock({ctx.Env.WorkDir});
  if (picked > 0 && WaitForDirectories(ctx.Ui, lock)) {
    const ExtractSetup setup{ctx.Env.WorkDir, ctx.Settings.PgpVersion, ctx.Env.PgpDir};
    const KeyNumber written = ExtractTaggedKeys(ctx.Keyring.List, ctx.Keyring.Tags, ring.Path,
                                               ring.Count, static_cast<KeyNumber>(picked), setup);
    // The extracts only carry the block into the text: they go when it is read.
    const auto extract = [&setup](const char* name) {
      return setup.Directory.empty() ? std::string(name) : JoinPath(setup.Directory, name);
    };
    ScratchFile binary(extract(TmpKeysPgpName)), armor(extract(TmpKeysAscName));
    if (written > 0) {
      binary.Made();
      armor.Made();
    }
    std::vector<std::string> comments;
    bool anyTagged = false;
    for (KeyNumber i = 1; i <= ring.Count; ++i) {
      if (!ctx.Keyring.Tags.IsTagged(i)) continue;
      anyTagged = true;
      for (std::string& l : KeyCommentLines(ctx.Keyring.List[i], ctx.Settings.KeyComment))
        comments.push_back(std::move(l));
    }
    if (!anyTagged)
      comments = KeyCommentLines(ctx.Keyring.List[static_cast<KeyNumber>(picked)],
                                 ctx.Settings.KeyComment);
    block.Changed = true;
    const std::string& asc = armor.Path();
    TextReader in;
    if (!in.Open(asc)) {
      MessageBox(ctx.Ui, "Could not find public key file!", 0);
    } else {
      std::string_view line;
      while (in.ReadLine(line)) {
        block.Lines.emplace_back(line);
        if (line.starts_with("Version:"))
          block.Lines.insert(block.Lines.end(), comments.begin(), comments.end());
      }
      if (in.Failed()) {
        // A block read only in part would be a broken key: insert none of it.
        block.Lines.clear();
        MessageBox(ctx.Ui, "Could not find public key file!", 0);
      }
    }
  }
  EmptyKeys(ctx, ring);
  return block;
}

std::optional<std::string> FingerprintLine(EditorContext& ctx, const EditRequest& colors) {
  const ReadRing ring = ReadPublicRing(ctx);
  const int32_t picked = Pick(ctx, ring, colors, 8, "Fingerprint to add [" + ring.Path + "]");
  std::optional<std::string> line;
  if (picked > 0) {
    KeyEntry& entry = ctx.Keyring.List[static_cast<KeyNumber>(picked)];
    ComputeFingerprint(ring.Path, entry);
    line = " Fingerprint:" + entry.Fingerprint;
    // The label takes 13 characters, so a fingerprint of more than 67 comes here. The longer label
    // and 64 bare digits make 14 + 64 = 78, which fits.
    if (line->size() > 80) {
      // 64 digits in groups do not fit a line: they go without the blanks between groups.
      line = " Fingerprint: ";
      for (char ch : entry.Fingerprint)
        if (ch != ' ') *line += ch;
    }
    *line = line->substr(0, 80);
  }
  EmptyKeys(ctx, ring);
  return line;
}

}  // namespace wx
