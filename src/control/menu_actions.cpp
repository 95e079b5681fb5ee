#include "control/menu_actions.h"

#include "control/editor_context.h"
#include "control/reload_config.h"
#include "groups/group_menu.h"
#include "keymgmt/key_management.h"
#include "keyring/key_browser.h"
#include "keyring/keyring_viewer.h"
#include "pgprun/command_runners.h"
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
  ScreenOperationUi screen(sv.Ui, sv.Env.PgpProgram());
  auto encrypt = [&](const std::string& messageFile, const Recipients& recipients, bool sign) {
    EncryptToGroupMembers(messageFile, recipients, sign, sv.Env, sv.Settings, screen);
  };
  GroupServices g{sv, keys, GroupStore::InProgramDirectory(), screen, encrypt};
  GroupMenu(g, sv.Env.MessageFile);
}

}  // namespace

MenuActions BuildActions(Session& s) {
  Services& sv = s.Services;
  KeyringState& keys = s.Keyring;
  MenuActions a;
  a.EditMessage = [&sv, &keys](uint16_t) {
    const int exit = RunEditor(sv.Ui, sv.Settings, sv.Env.MessageFile);
    ExpandKeyMacro(sv.Env.MessageFile, sv, keys);
    return OperationResult::EditorExit(exit);
  };
  a.EditConfig = [&sv](uint16_t) {
    return OperationResult::EditorExit(
        RunEditor(sv.Ui, sv.Settings, FindFileNoCase(ProgramDirectory(), "WENDAX.CFG")));
  };
  a.ReloadConfig = [&sv](uint16_t) {
    ReloadConfiguration(sv.Ui, sv.Settings, ProgramDirectory());
    return OperationResult::Ok();
  };
  a.EditPgpConfig = [&sv](uint16_t) {
    return OperationResult::EditorExit(RunEditor(sv.Ui, sv.Settings, sv.Env.PgpFile("CONFIG.TXT")));
  };
  a.ViewCommand = [&sv](uint16_t) {
    return OperationResult::EditorExit(RunViewCommand(sv.Ui, sv.Settings, sv.Env.MessageFile));
  };
  a.DosShell = [&sv](uint16_t) { return OperationResult::EditorExit(RunDosShell(sv.Ui)); };
  a.InsertKey = [&s](uint16_t) {
    OpenMessageEditor(s);
    return OperationResult::Ok();
  };
  a.ViewPublicRing = [&sv, &keys](uint16_t) {
    ViewKeyringFromMainMenu(sv, keys, false);
    return OperationResult::Ok();
  };
  a.ViewSecretRing = [&sv, &keys](uint16_t) {
    ViewKeyringFromMainMenu(sv, keys, true);
    return OperationResult::Ok();
  };
  a.Groups = [&sv, &keys](uint16_t) {
    GroupMenuFromMainMenu(sv, keys);
    return OperationResult::Ok();
  };
  a.SelectUserId = [&sv, &keys](uint16_t) {
    SelectUserId(sv, keys);
    return OperationResult::Ok();
  };
  a.KeyManagement = [&s](uint16_t) { return RunKeyManagement(s); };
  // The message items, each with the environment and settings as they stand when chosen.
  using MessageItemCall = OperationResult (*)(Services&, const BadSignatureSearch&, uint16_t);
  auto item = [&s](MessageItemCall call) -> MenuAction {
    return [&s, call](uint16_t choice) { return call(s.Services, s.BadSignature, choice); };
  };
  a.Sign = item(SignMessage);
  a.ClearSign = item(ClearSignMessage);
  a.ClearSignCollar = item(ClearSignAndCollarMessage);
  a.CheckSignature = item(CheckMessageSignature);
  a.Decrypt = item(DecryptMessage);
  a.Collar = item(CollarMessage);
  a.Uncollar = item(UncollarMessage);
  a.Encrypt = [&sv, &keys](uint16_t) { return EncryptMessage(sv, keys, false); };
  a.SignEncrypt = [&sv, &keys](uint16_t) { return EncryptMessage(sv, keys, true); };
  a.ExtractKeys = [&sv](uint16_t) {
    return GrabKeyBlocksFromMenu(sv.Ui, sv.Env, sv.Settings.PgpOptions);
  };
  return a;
}

OperationResult RunKeyManagement(Session& s) {
  uint16_t choice = 0;
  return KeyManagement(s.Services, s.Keyring, choice);
}

void RunSessionMenu(Session& s) {
  const MenuActions actions = BuildActions(s);
  RunMainLoop(s.Services.Ui, s.Services.Settings, actions);
}

}  // namespace wx
