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
  ScreenOperationUi screen(sv.ui, sv.env.PgpProgram());
  auto encrypt = [&](const std::string& messageFile, const Recipients& recipients, bool sign) {
    EncryptToGroupMembers(messageFile, recipients, sign, sv.env, sv.settings, screen);
  };
  GroupServices g{sv, keys, GroupStore::InProgramDirectory(), screen, encrypt};
  GroupMenu(g, sv.env.messageFile);
}

}  // namespace

MenuActions BuildActions(Session& s) {
  Services& sv = s.services;
  KeyringState& keys = s.keyring;
  MenuActions a;
  a.editMessage = [&sv, &keys](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(sv.ui, sv.settings, sv.env.messageFile));
    ExpandKeyMacro(sv.env.messageFile, sv, keys);
  };
  a.editConfig = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(
        RunEditor(sv.ui, sv.settings, FindFileNoCase(ProgramDirectory(), "WENDAX.CFG")));
  };
  a.reloadConfig = [&sv](int16_t&, uint16_t) {
    ReloadConfiguration(sv.ui, sv.settings, ProgramDirectory());
  };
  a.editPgpConfig = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(sv.ui, sv.settings, sv.env.PgpFile("CONFIG.TXT")));
  };
  a.viewCommand = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunViewCommand(sv.ui, sv.settings, sv.env.messageFile));
  };
  a.dosShell = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunDosShell(sv.ui));
  };
  a.insertKey = [&s](int16_t&, uint16_t) { OpenMessageEditor(s); };
  a.viewPublicRing = [&sv, &keys](int16_t&, uint16_t) {
    ViewKeyringFromMainMenu(sv, keys, false);
  };
  a.viewSecretRing = [&sv, &keys](int16_t&, uint16_t) { ViewKeyringFromMainMenu(sv, keys, true); };
  a.groups = [&sv, &keys](int16_t&, uint16_t) { GroupMenuFromMainMenu(sv, keys); };
  a.selectUserId = [&sv, &keys](int16_t&, uint16_t) { SelectUserId(sv, keys); };
  a.keyManagement = [&s](int16_t& result, uint16_t) { RunKeyManagement(s, result); };
  // The message items, each with the environment and settings as they stand when chosen.
  using MessageItemCall = void (*)(Services&, const BadSignatureSearch&, int16_t&, uint16_t);
  auto item = [&s](MessageItemCall call) -> MenuAction {
    return [&s, call](int16_t& result, uint16_t choice) {
      call(s.services, s.badSignature, result, choice);
    };
  };
  a.sign = item(SignMessage);
  a.clearSign = item(ClearSignMessage);
  a.clearSignCollar = item(ClearSignAndCollarMessage);
  a.checkSignature = item(CheckMessageSignature);
  a.decrypt = item(DecryptMessage);
  a.collar = item(CollarMessage);
  a.uncollar = item(UncollarMessage);
  a.encrypt = [&sv, &keys](int16_t& result, uint16_t) { EncryptMessage(sv, keys, result, false); };
  a.signEncrypt = [&sv, &keys](int16_t& result, uint16_t) {
    EncryptMessage(sv, keys, result, true);
  };
  a.extractKeys = [&sv](int16_t& result, uint16_t) {
    GrabKeyBlocksFromMenu(sv.ui, sv.env, sv.settings.PgpOptions, result);
  };
  return a;
}

void RunKeyManagement(Session& s, int16_t& result) {
  uint16_t choice = 0;
  KeyManagement(s.services, s.keyring, choice, result);
}

void RunSessionMenu(Session& s) {
  const MenuActions actions = BuildActions(s);
  RunMainLoop(s.services.ui, s.services.settings, actions);
}

}  // namespace wx
