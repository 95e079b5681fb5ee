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
  ExpandKeyMacro(file, s.services, s.keyring);
}

}  // namespace

EditorContext MakeEditorContext(Session& s) {
  EditorContext ctx{s.services, s.keyring, {}, {}};
  ctx.runExternalEditor = [&s](const std::string& file) {
    RunEditor(s.services.ui, s.services.settings, file);
    AfterEditorRun(s, file);
  };
  ctx.isSignedFile = [](const std::string& file) { return IsSignedMessage(file); };
  return ctx;
}

void OpenMessageEditor(Session& s) {
  EditorContext ctx = MakeEditorContext(s);
  const std::string& message = s.services.env.messageFile;
  EditFile(ctx, EditRequest::FullScreen(message, 1, s.services.ui.colors, message));
}

void ShowOnlineHelp(Session& s, const std::string& itemText) {
  EditorContext ctx = MakeEditorContext(s);
  OnlineHelp(ctx, itemText, HelpDocumentPath());
}

}  // namespace wx
