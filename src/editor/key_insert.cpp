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
#include "ui/message_box.h"

namespace wx {

namespace {

// The public keyring read into the key list, and the key a pick starts on: the last one
// whose user ID holds MyName, else the first.
struct ReadRing {
  std::string path;
  KeyNumber count = 0;
  KeyNumber start = 1;
};

ReadRing ReadPublicRing(EditorContext& ctx) {
  ReadRing r;
  r.path = ctx.s.env.PublicRing();
  r.count = ReadKeyring(r.path, ctx.keyring.list, ctx.s.settings.PgpVersion);
  for (KeyNumber i = 1; i <= r.count; ++i)
    if (ctx.keyring.list[i].UserId.find(ctx.s.env.myName) != std::string::npos) r.start = i;
  return r;
}

int32_t Pick(EditorContext& ctx, const ReadRing& ring, const EditRequest& c, int y1,
             const std::string& title) {
  PickKeyRequest request;
  request.keyringName = ring.path;
  request.rows = PickRows(ring.count);
  request.count = ring.count;
  request.start = ring.start;
  request.colors = {c.bar, c.border, c.title, c.normal, c.highlight};
  request.x1 = 1;
  request.y1 = y1;
  request.x2 = 80;
  request.y2 = y1 + 14;
  request.title = title;
  return PickKey(ctx.s, ctx.keyring, request);
}

void EmptyKeys(EditorContext& ctx, const ReadRing& ring) {
  ClearKeyList(ctx.keyring.list, ring.count);
  ctx.keyring.tags.ClearAll();
}

}  // namespace

KeyBlock AddKeyBlock(EditorContext& ctx, const std::string& file, const EditRequest& colors) {
  KeyBlock block;
  if (ctx.isSignedFile && ctx.isSignedFile(file)) {
    MessageBox(ctx.s.ui, "Message is signed. Remove signature and try again", 0);
    return block;
  }
  const ReadRing ring = ReadPublicRing(ctx);
  const int32_t picked = Pick(ctx, ring, colors, 7, "Choose key to add");
  if (picked > 0) {
    const ExtractSetup setup{ctx.s.env.workDir, ctx.s.settings.PgpVersion, ctx.s.env.pgpDir};
    const KeyNumber written = ExtractTaggedKeys(ctx.keyring.list, ctx.keyring.tags, ring.path,
                                               ring.count, static_cast<KeyNumber>(picked), setup);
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
    for (KeyNumber i = 1; i <= ring.count; ++i) {
      if (!ctx.keyring.tags.IsTagged(i)) continue;
      anyTagged = true;
      for (std::string& l : KeyCommentLines(ctx.keyring.list[i], ctx.s.settings.KeyComment))
        comments.push_back(std::move(l));
    }
    if (!anyTagged)
      comments = KeyCommentLines(ctx.keyring.list[static_cast<KeyNumber>(picked)], ctx.s.settings.KeyComment);
    block.changed = true;
    const std::string& asc = armor.Path();
    TextReader in;
    if (!in.Open(asc)) {
      MessageBox(ctx.s.ui, "Could not find public key file!", 0);
    } else {
      std::string_view line;
      while (in.ReadLine(line)) {
        block.lines.emplace_back(line);
        if (line.starts_with("Version:"))
          block.lines.insert(block.lines.end(), comments.begin(), comments.end());
      }
      if (in.Failed()) {
        // A block read only in part would be a broken key: insert none of it.
        block.lines.clear();
        MessageBox(ctx.s.ui, "Could not find public key file!", 0);
      }
    }
  }
  EmptyKeys(ctx, ring);
  return block;
}

std::optional<std::string> FingerprintLine(EditorContext& ctx, const EditRequest& colors) {
  const ReadRing ring = ReadPublicRing(ctx);
  const int32_t picked = Pick(ctx, ring, colors, 8, "Fingerprint to add [" + ring.path + "]");
  std::optional<std::string> line;
  if (picked > 0) {
    KeyEntry& entry = ctx.keyring.list[static_cast<KeyNumber>(picked)];
    ComputeFingerprint(ring.path, entry);
    line = " Fingerprint:" + entry.Fingerprint;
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
