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
// PGP from the PGP directory run in the current directory.
void GroupMenuFromMainMenu(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyList& keys,
                           KeyTags& tags) {
  ScreenOperationUi screen(ui, env.PgpProgram());
  auto encrypt = [&](const std::string& messageFile, const Recipients& recipients, bool sign) {
    EncryptToGroupMembers(messageFile, recipients, sign, "", settings, screen);
  };
  GroupServices g{ui,     settings, env, keys, tags, GroupStore::InProgramDirectory(),
                  screen, "",       encrypt};
  GroupMenu(g, env.messageFile);
}

}  // namespace

MenuActions BuildActions(Session& s) {
  Ui& ui = s.ui;
  MenuActions a;
  a.editMessage = [&s](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(s.ui, s.settings, s.env.messageFile));
    KeyringScreens keys{s.ui, s.keys, s.tags, s.settings, s.env, {}};
    ExpandKeyMacro(s.env.messageFile, keys);
  };
  a.editConfig = [&s](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(
        RunEditor(s.ui, s.settings, FindFileNoCase(ProgramDirectory(), "WENDAX.CFG")));
  };
  a.reloadConfig = [&s](int16_t&, uint16_t) {
    ReloadConfiguration(s.ui, s.settings, ProgramDirectory());
  };
  a.editPgpConfig = [&s](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(s.ui, s.settings, s.env.PgpFile("CONFIG.TXT")));
  };
  a.viewCommand = [&s](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunViewCommand(s.ui, s.settings, s.env.messageFile));
  };
  a.dosShell = [&ui](int16_t& result, uint16_t) { result = static_cast<int16_t>(RunDosShell(ui)); };
  a.insertKey = [&s](int16_t&, uint16_t) { OpenMessageEditor(s); };
  a.viewPublicRing = [&s](int16_t&, uint16_t) {
    ViewKeyringFromMainMenu(s.ui, s.settings, s.env, s.keys, s.tags, false);
  };
  a.viewSecretRing = [&s](int16_t&, uint16_t) {
    ViewKeyringFromMainMenu(s.ui, s.settings, s.env, s.keys, s.tags, true);
  };
  a.groups = [&s](int16_t&, uint16_t) {
    GroupMenuFromMainMenu(s.ui, s.settings, s.env, s.keys, s.tags);
  };
  a.selectUserId = [&s](int16_t&, uint16_t) {
    SelectUserId(s.ui, s.settings, s.env, s.keys, s.tags);
  };
  a.keyManagement = [&s](int16_t& result, uint16_t) { RunKeyManagement(s, result); };
  // The message items, each with the environment and settings as they stand when chosen.
  using MessageItemCall = void (*)(Ui&, MessageOps&, int16_t&, uint16_t);
  auto item = [&s](MessageItemCall call) -> MenuAction {
    return [&s, call](int16_t& result, uint16_t choice) {
      MessageOps ops{s.env, s.settings, s.badSignature};
      call(s.ui, ops, result, choice);
    };
  };
  a.sign = item(SignMessage);
  a.clearSign = item(ClearSignMessage);
  a.clearSignCollar = item(ClearSignAndCollarMessage);
  a.checkSignature = item(CheckMessageSignature);
  a.decrypt = item(DecryptMessage);
  a.collar = item(CollarMessage);
  a.uncollar = item(UncollarMessage);
  a.encrypt = [&s](int16_t& result, uint16_t) {
    KeyringScreens keys{s.ui, s.keys, s.tags, s.settings, s.env, {}};
    EncryptMessage(keys, result, false);
  };
  a.signEncrypt = [&s](int16_t& result, uint16_t) {
    KeyringScreens keys{s.ui, s.keys, s.tags, s.settings, s.env, {}};
    EncryptMessage(keys, result, true);
  };
  a.extractKeys = [&s](int16_t& result, uint16_t) {
    GrabKeyBlocksFromMenu(s.ui, s.env, s.settings.PgpOptions, result);
  };
  return a;
}

void RunKeyManagement(Session& s, int16_t& result) {
  KeyManagementScreens screens{s.ui, s.settings, s.env, s.keys, s.tags};
  uint16_t choice = 0;
  KeyManagement(screens, choice, result);
}

void RunSessionMenu(Session& s) {
  const MenuActions actions = BuildActions(s);
  RunMainLoop(s.ui, s.settings, actions);
}

}  // namespace wx
