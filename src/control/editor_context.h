// The message viewer and online help as the run opens them: the session's settings,
// environment, key list and tags, the external editor with what follows it, and the test
// for a signed message.
#pragma once

#include <string>

#include "control/session.h"
#include "editor/edit_file.h"

namespace wx {

EditorContext MakeEditorContext(Session& s);

// The main menu's "Insert public key" (and "View message" without VIEWCOMMAND): the
// viewer on the message, titled with its name.
void OpenMessageEditor(Session& s);

// F1 in a menu: WENDAX.DOC at the topic of the item under the bar.
void ShowOnlineHelp(Session& s, const std::string& itemText);

}  // namespace wx
