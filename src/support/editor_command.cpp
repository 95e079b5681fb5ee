#include "support/editor_command.h"

#include <cstdlib>

namespace wx {

std::string EditorCommand(const Settings& settings) {
  if (!settings.Editor.empty()) return settings.Editor;
  // The variables hold a shell command ("emacs -nw"); "!F" puts the quoted file after it.
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value) + " !F";
  }
  return {};
}

}  // namespace wx
