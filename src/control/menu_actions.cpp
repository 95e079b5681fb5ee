/*
 * Adapters between the menu's table and the operations. The menu loop picks a row of Table and
 * gives its function to the runner made by RunOn, which calls it on the session; the function
 * hands the session's parts to an operation and wraps the outcome in an OperationResult for the
 * loop to show. Settings, environment and keyring state are shared by reference, so what one
 * choice changes there the next one sees. RunSessionMenu ties this together and adds the signature
 * line's hooks.
 */
#include "control/menu_actions.h"

#include "control/command_runners.h"
#include "control/editor_context.h"
#include "control/reload_config.h"
#include "control/signature_line.h"
#include "groups/group_menu.h"
#include "keymgmt/key_management.h"
#include "keyring/key_browser.h"
#include "keyring/keyring_viewer.h"
#include "pgprun/screen_operation_ui.h"
#include "message/encrypt.h"
#include "message/key_blocks.h"
#include "message/key_macro.h"
#include "message/message_menu.h"
#include "platform/file_lookup.h"

namespace wx {

namespace {

// The Group Management Menu on the real screen, with GROUPS.DAT in the program directory and
// PGP from the PGP directory run in env.workDir.
void GroupMenuFromMainMenu(Services& sv, KeyringState& keys) {
  // The lambda below holds screen by reference, so neither may be used once this function returns.
  ScreenOperationUi screen(sv.Ui, sv.Env.PgpProgram());
  auto encrypt = [&](const std::string& messageFile, const Recipients& recipients, bool sign) {
    EncryptToGroupMembers(messageFile, recipients, sign, sv.Env, sv.Settings, screen);
  };
  GroupServices g{sv.Ui,  sv.Settings, sv.Env, keys, GroupStore::InProgramDirectory(),
                  screen, encrypt};
  GroupMenu(g, sv.Env.MessageFile);
}

// The editor's exit code is kept before the macro is expanded, so the expansion also runs after an
// editor that failed, and the result still tells how the editor ended.
OperationResult EditMessage(Session& s, uint16_t) {
  Services& sv = s.Services;
  const int exit = RunEditor(sv.Ui, sv.Settings, sv.Env.MessageFile);
  ExpandKeyMacro(sv.Env.MessageFile, sv.Ui, sv.Settings, sv.Env, s.Keyring);
  return OperationResult::EditorExit(exit);
}

// The message items, each with the environment and settings as they stand when chosen.
template <MessageItem Item>
OperationResult OnMessage(Session& s, uint16_t choice) {
  // The choice is passed on here, while the other rows' functions ignore it.
  Services& sv = s.Services;
  return MessageItemOnScreen(Item, sv.Ui, sv.Settings, sv.Env, s.BadSignature, choice);
}

// Sign is a template argument because the table holds plain function pointers, which cannot carry
// a bound value; each of the two encrypt rows gets its own instance.
template <bool Sign>
OperationResult EncryptItem(Session& s, uint16_t) {
  return EncryptMessage(s.Services.Ui, s.Services.Settings, s.Services.Env, s.Keyring, Sign);
}

// The group menu gives back no result, so Ok is returned and the loop has no message to show.
OperationResult GroupManagement(Session& s, uint16_t) {
  GroupMenuFromMainMenu(s.Services, s.Keyring);
  return OperationResult::Ok();
}

OperationResult ExtractKeys(Session& s, uint16_t) {
  Services& sv = s.Services;
  return GrabKeyBlocksFromMenu(sv.Ui, sv.Env, sv.Settings.PgpOptions);
}

// Serves two rows: "Insert public key", and "View message" when no VIEWCOMMAND is set.
OperationResult InsertKey(Session& s, uint16_t) {
  OpenMessageEditor(s);
  return OperationResult::Ok();
}

template <bool SecretRing>
OperationResult ViewRing(Session& s, uint16_t) {
  ViewKeyringFromMainMenu(s.Services.Ui, s.Services.Settings, s.Services.Env, s.Keyring,
                          SecretRing);
  return OperationResult::Ok();
}

OperationResult KeyManagementItem(Session& s, uint16_t) {
  return RunKeyManagement(s);
}

// The viewer's exit code is treated as an editor's, so a 2 would show "PGP: File not found".
OperationResult ViewCommand(Session& s, uint16_t) {
  Services& sv = s.Services;
  return OperationResult::EditorExit(RunViewCommand(sv.Ui, sv.Settings, sv.Env.MessageFile));
}

// Its row names ReloadConfig as After, so the edited file is read again without anything being
// done here.
OperationResult EditConfig(Session& s, uint16_t) {
  Services& sv = s.Services;
  return OperationResult::EditorExit(
      RunEditor(sv.Ui, sv.Settings, FindFileNoCase(ProgramDirectory(), "WENDAX.CFG")));
}

// WENDAX.CFG read again, ExplodeDelay set, title redrawn.
OperationResult ReloadConfig(Session& s, uint16_t) {
  // The session's Settings object is changed in place; whatever holds a reference to it has the
  // new values from here on.
  ReloadConfiguration(s.Services.Ui, s.Services.Settings, ProgramDirectory());
  return OperationResult::Ok();
}

OperationResult EditPgpConfig(Session& s, uint16_t) {
  Services& sv = s.Services;
  return OperationResult::EditorExit(RunEditor(sv.Ui, sv.Settings, sv.Env.PgpFile("CONFIG.TXT")));
}

// The row's rule is Silent, so the shell's exit code is returned but not shown.
OperationResult DosShell(Session& s, uint16_t) {
  return OperationResult::EditorExit(RunDosShell(s.Services.Ui));
}

OperationResult SelectUserIdItem(Session& s, uint16_t) {
  SelectUserId(s.Services.Ui, s.Services.Settings, s.Services.Env, s.Keyring);
  return OperationResult::Ok();
}

// A plain or Ctrl key has its character code in the high byte and 0 in the low one ('Z' is 0x5A,
// so 0x5A00); an Alt key has 0 in the high byte and its scan code in the low one. A new key must
// follow the same layout to match.
constexpr uint16_t Z = 0x5A00, AltZ = 0x002C, AltJ = 0x0024, CtrlZ = 0x1A00, AltS = 0x001F;
using Rule = ResultRule;

// The main menu: a row's text, keys, function, result rule, editor and what follows.
const MainMenuItem Table[] = {
    {"Edi~t~ message", {}, EditMessage, Rule::Shown, true},
    {"~S~ign message", {}, OnMessage<MessageItem::Sign>},
    {"~C~learSign message", {}, OnMessage<MessageItem::ClearSign>},
    {"C~l~earSign & Collar message", {}, OnMessage<MessageItem::ClearSignAndCollar>},
    {"~E~ncrypt message", {}, EncryptItem<false>, Rule::SilentWhenCancelled},
    {"Sig~n~ & Encrypt message", {}, EncryptItem<true>, Rule::SilentWhenCancelled},
    {"C~h~eck signature", {}, OnMessage<MessageItem::CheckSignature>},
    {"~D~ecrypt message", {}, OnMessage<MessageItem::Decrypt>, Rule::Silent},
    {"~G~roup management", {}, GroupManagement},
    {"E~x~tract public keyblock(s)", {}, ExtractKeys},
    {"~I~nsert public key", {}, InsertKey},  // the message viewer and editor
    {"~V~iew public keyring", {}, ViewRing<false>},
    {"View sec~r~et keyring", {}, ViewRing<true>},
    {"~K~ey management", {}, KeyManagementItem},
    {"C~o~llar message", {}, OnMessage<MessageItem::Collar>},
    {"~U~ncollar message", {}, OnMessage<MessageItem::Uncollar>},
    {"View ~m~essage", {}, ViewCommand, Rule::Shown, false, nullptr, InsertKey},
    {"~Q~uit", {}, nullptr},
    {"", {Z}, EditConfig, Rule::Shown, true, ReloadConfig},
    {"", {AltZ}, EditPgpConfig, Rule::Shown, true},
    {"", {AltJ, CtrlZ}, DosShell, Rule::Silent},
    {"", {AltS}, SelectUserIdItem},
};

}  // namespace

// Table has static storage, so the span and the texts in it stay valid for the whole run.
std::span<const MainMenuItem> MainMenuTable() {
  return Table;
}

// The runner keeps a reference, so the session must outlive it. It calls run unchecked: Quit's row
// has a null Run, which must be dealt with before the runner is reached.
MenuRunner RunOn(Session& s) {
  return [&s](MenuFunction run, uint16_t choice) { return run(s, choice); };
}

// The choice starts at 0 on each call, so nothing is carried over from an earlier visit.
OperationResult RunKeyManagement(Session& s) {
  uint16_t choice = 0;
  return KeyManagement(s.Services.Ui, s.Services.Settings, s.Services.Env, s.Keyring, choice);
}

void RunSessionMenu(Session& s) {
  MenuLoopHooks hooks;
  // The hooks copy the pointer, so the signature line must live until RunMainLoop returns. Without
  // one, both hooks stay empty.
  if (SignatureLine* line = s.Signature) {
    hooks.StartScreenShown = [line](bool shown) { line->StartScreenShown(shown); };
    hooks.AfterChoice = [line] { line->AfterChoice(); };
  }
  RunMainLoop(s.Services.Ui, s.Services.Settings, RunOn(s), hooks);
}

}  // namespace wx
