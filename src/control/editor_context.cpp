/*
 * Builds the context that the built-in viewer and the online help work with, and opens both.
 * MakeEditorContext fills in what they share from the session; OpenMessageEditor adds the
 * signature hooks, which the help does without.
 */
#include "control/editor_context.h"

#include "control/command_runners.h"
#include "control/signature_line.h"
#include "editor/online_help.h"
#include "message/collar.h"
#include "message/key_macro.h"
#include "platform/file_lookup.h"
#include "platform/locale_text.h"

namespace wx {

namespace {

// Every run of the editor is followed by the [PGPKEY] macro on the file it edited.
void AfterEditorRun(Session& s, const std::string& file) {
  Services& sv = s.Services;
  ExpandKeyMacro(file, sv.Ui, sv.Settings, sv.Env, s.Keyring);
}

}  // namespace

EditorContext MakeEditorContext(Session& s) {
  Services& sv = s.Services;
  EditorContext ctx{sv.Ui, sv.Settings, sv.Env, s.Keyring, {}, {}, {}, {}};
  // The lambda holds the session by reference, so the context must not outlive it. The macro is
  // expanded whatever result the editor returns.
  ctx.RunExternalEditor = [&s](const std::string& file) {
    RunEditor(s.Services.Ui, s.Services.Settings, file);
    AfterEditorRun(s, file);
  };
  ctx.IsSignedFile = [](const std::string& file) { return IsSignedMessage(file); };
  return ctx;
}

void OpenMessageEditor(Session& s) {
  EditorContext ctx = MakeEditorContext(s);
  // RunSession sets this pointer just around the main menu and clears it afterwards; when it is
  // null the signature hooks stay empty. Both hooks are in place before the check is resumed.
  if (SignatureLine* line = s.Signature) {
    ctx.SignatureWords = [line](size_t room) { return line->Words(room); };
    ctx.OnSignatureWords = [line](std::function<void()> redraw) { line->OnWords(std::move(redraw)); };
    line->Resume();  // a check the choice stopped: the viewer shows its words
  }
  const std::string& message = s.Services.Env.MessageFile;
  EditFile(ctx, EditRequest::FullScreen(message, 1, s.Services.Ui.Colors, SystemTextToCp437(message)));
}

void ShowOnlineHelp(Session& s, const std::string& itemText) {
  EditorContext ctx = MakeEditorContext(s);
  OnlineHelp(ctx, itemText, HelpDocumentPath());
}

}  // namespace wx
