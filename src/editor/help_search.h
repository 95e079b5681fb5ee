// Finding things in the online help document: a text anywhere in it, and the topic
// headings, each a line between two rules drawn across the page.
#pragma once

#include <string_view>

#include "editor/text_store.h"

namespace wx {

// The first line after line `from` (1-based; 0 searches from the top) that holds text,
// letters compared without regard to case, going on from line 1 after the last line and
// ending with `from` itself; 0 when no line holds it or text is empty.
int FindText(const TextStore& lines, int from, std::string_view text);

// The same on the decoded text of a text in `codec` (letters a-z compared without regard
// to case, as above).
int FindChars(const TextStore& lines, int from, std::u32string_view text, const TextCodec& codec);

// The topic heading after line `from` (step +1) or before it (step -1); 0 when there is
// none in that direction.
int NextTopic(const TextStore& lines, int from, int step);

}  // namespace wx
