// Online help: F1 on a menu item opens the help document WENDAX.DOC in the message viewer
// with the bar on the item's topic, the first line that starts with the item's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/edit_file.h"

namespace wx {

// The topic of a menu item: its text without the "~" marks and the blanks around it.
std::string TopicName(std::string_view itemText);

// The line (from 1, as the viewer numbers it) whose text, blanks trimmed, starts with
// topic, matched case-sensitively; 1 after the half-second notice "Could not find topic
// `...'" when there is none; 0 after "Could not open help file ...!" when the document
// cannot be read.
uint16_t FindTopic(Ui& ui, const std::string& fileName, const std::string& topic);

// Shows helpDocument, titled "Online Help", at the topic of itemText in the read-only
// viewer: moving, searching and topic keys work, nothing edits or writes the document.
// The text cursor is hidden afterwards.
void OnlineHelp(EditorContext& ctx, std::string_view itemText, const std::string& helpDocument);

}  // namespace wx
