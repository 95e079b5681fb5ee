// Without EDITOR in WENDAX.CFG the editor is the user's $VISUAL, then $EDITOR.
#include "support/editor_command.h"

#include <gtest/gtest.h>

#include "testutil/scoped_env.h"

namespace wx {
namespace {

TEST(EditorCommand, WendaxCfgThenVisualThenEditor) {
  struct Case {
    const char* name;
    const char* configured;  // EDITOR of WENDAX.CFG
    const char* visual;
    const char* editor;
    const char* command;
  };
  const Case cases[] = {
      {"WENDAX.CFG first", "nano !F", "vim", "ed", "nano !F"},
      {"VISUAL before EDITOR", "", "emacs -nw", "ed", "emacs -nw !F"},
      {"EDITOR alone", "", nullptr, "ed", "ed !F"},
      {"an empty VISUAL counts as none", "", "", "ed", "ed !F"},
      {"none at all", "", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    testutil::ScopedEnv env;
    env.Set("VISUAL", c.visual);
    env.Set("EDITOR", c.editor);
    Settings s;
    s.Editor = c.configured;
    EXPECT_EQ(EditorCommand(s), c.command) << c.name;
  }
}

}  // namespace
}  // namespace wx
