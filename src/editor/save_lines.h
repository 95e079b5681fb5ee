// Saving the viewer's text: the lines go to a new file beside the old one, which is
// flushed to the disk and then renamed over it, so the file is either wholly the new text
// or exactly as it was.
#pragma once

#include <string>

#include "editor/editor_lines.h"

namespace wx {

// Writes every line followed by lineEnd. The new file keeps the old one's permissions.
// Returns 0, or the errno of the step that failed; the old file is then untouched and
// nothing is left beside it.
int SaveLines(const std::string& file, const EditorLines& lines, const std::string& lineEnd);

}  // namespace wx
