#include "control/editor_context.h"

#include "editor/online_help.h"
#include "message/collar.h"
#include "pgprun/command_runners.h"
#include "message/key_macro.h"
#include "platform/file_lookup.h"

namespace wx {

namespace {

// Every run of the editor is followed by the [PGPKEY] macro on the file it edited.
void AfterEditorRun(Session& s, const std::string& file) {
  KeyringScreens keys{s.ui, s.keys, s.tags, s.settings, s.env, {}};
  ExpandKeyMacro(file, keys);
}

}  // namespace

EditorContext MakeEditorContext(Session& s) {
  EditorContext ctx{s.ui, s.settings, s.env, s.keys, s.tags, {}, {}, {}};
  ctx.runExternalEditor = [&s](const std::string& file) {
    RunEditor(s.ui, s.settings, file);
    AfterEditorRun(s, file);
  };
  ctx.isSignedFile = [](const std::string& file) { return IsSignedMessage(file); };
  return ctx;
}

void OpenMessageEditor(Session& s) {
  EditorContext ctx = MakeEditorContext(s);
  EditFile(ctx, EditRequest::FullScreen(s.env.messageFile, 1, s.ui.colors, s.env.messageFile));
}

void ShowOnlineHelp(Session& s, const std::string& itemText) {
  EditorContext ctx = MakeEditorContext(s);
  OnlineHelp(ctx, itemText, HelpDocumentPath());
}

}  // namespace wx
