// The lines the message editor inserts from the public keyring: an armored block of the
// picked or tagged keys with their "Comment:" lines (Alt-A), or a key's fingerprint line
// (Alt-F). Both read the keyring into the run's key list and leave it and the tags empty.
#pragma once

#include <optional>
#include <string>

#include "editor/edit_file.h"
#include "editor/editor_lines.h"

namespace wx {

struct KeyBlock {
  bool Changed = false;  // the extraction ran (even when its file cannot be read back)
  EditorLines Lines;     // whole lines to insert after the current line; empty: nothing
};

// Alt-A for the file being edited: refused with "Message is signed. Remove signature and
// try again" when the stored file is signed or collared; the key picked in "Choose key to
// add", or the tagged keys, extracted to tmpkeys.asc and read back with the KEYCOMMENT
// lines of each key right after the "Version:" line.
KeyBlock AddKeyBlock(EditorContext& ctx, const std::string& file, const EditRequest& colors);

// Alt-F: " Fingerprint:" and the fingerprint of the key picked, cut to 80 characters;
// nothing when the pick is cancelled.
std::optional<std::string> FingerprintLine(EditorContext& ctx, const EditRequest& colors);

}  // namespace wx
