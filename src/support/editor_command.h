// The external editor's command: EDITOR of WENDAX.CFG; without it the user's $VISUAL, then
// $EDITOR, as every Linux program takes them, with the file put after the command. Empty
// when none of them is set ("Editor not defined in WENDAX.CFG!").
#pragma once

#include <string>

#include "support/settings.h"

namespace wx {

std::string EditorCommand(const Settings& settings);

}  // namespace wx
