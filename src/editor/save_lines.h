// Saving the viewer's text: the text goes to a new file beside the old one, which is
// flushed to the disk and then renamed over it, so the file is either wholly the new text
// or exactly as it was.
#pragma once

#include <string>

#include "editor/text_store.h"

namespace wx {

// Writes the store's text as it is to be saved (see TextStore::ForEachPiece). The new
// file keeps the old one's permissions; a file without write permission is refused
// (EACCES). Returns 0, or the errno of the step that failed; the old file is then
// untouched and nothing is left beside it.
// ChangedElsewhere, and the file left as it is, when another program changed the file
// since it was read (TextStore::Changed), before the save or while it was written.
constexpr int ChangedElsewhere = -1;
int SaveText(const std::string& file, const TextStore& text);

}  // namespace wx
