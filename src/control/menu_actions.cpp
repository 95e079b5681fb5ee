#include "control/menu_actions.h"

#include "control/editor_context.h"
#include "control/reload_config.h"
#include "control/signature_line.h"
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
  a.EditMessage = [&sv, &keys](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(sv.Ui, sv.Settings, sv.Env.MessageFile));
    ExpandKeyMacro(sv.Env.MessageFile, sv, keys);
  };
  a.EditConfig = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(
        RunEditor(sv.Ui, sv.Settings, FindFileNoCase(ProgramDirectory(), "WENDAX.CFG")));
  };
  a.ReloadConfig = [&sv](int16_t&, uint16_t) {
    ReloadConfiguration(sv.Ui, sv.Settings, ProgramDirectory());
  };
  a.EditPgpConfig = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunEditor(sv.Ui, sv.Settings, sv.Env.PgpFile("CONFIG.TXT")));
  };
  a.ViewCommand = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunViewCommand(sv.Ui, sv.Settings, sv.Env.MessageFile));
  };
  a.DosShell = [&sv](int16_t& result, uint16_t) {
    result = static_cast<int16_t>(RunDosShell(sv.Ui));
  };
  a.InsertKey = [&s](int16_t&, uint16_t) { OpenMessageEditor(s); };
  a.ViewPublicRing = [&sv, &keys](int16_t&, uint16_t) {
    ViewKeyringFromMainMenu(sv, keys, false);
  };
  a.ViewSecretRing = [&sv, &keys](int16_t&, uint16_t) { ViewKeyringFromMainMenu(sv, keys, true); };
  a.Groups = [&sv, &keys](int16_t&, uint16_t) { GroupMenuFromMainMenu(sv, keys); };
  a.SelectUserId = [&sv, &keys](int16_t&, uint16_t) { SelectUserId(sv, keys); };
  a.KeyManagement = [&s](int16_t& result, uint16_t) { RunKeyManagement(s, result); };
  // The message items, each with the environment and settings as they stand when chosen.
  using MessageItemCall = void (*)(Services&, const BadSignatureSearch&, int16_t&, uint16_t);
  auto item = [&s](MessageItemCall call) -> MenuAction {
    return [&s, call](int16_t& result, uint16_t choice) {
      call(s.Services, s.BadSignature, result, choice);
    };
  };
  a.Sign = item(SignMessage);
  a.ClearSign = item(ClearSignMessage);
  a.ClearSignCollar = item(ClearSignAndCollarMessage);
  a.CheckSignature = item(CheckMessageSignature);
  a.Decrypt = item(DecryptMessage);
  a.Collar = item(CollarMessage);
  a.Uncollar = item(UncollarMessage);
  a.Encrypt = [&sv, &keys](int16_t& result, uint16_t) { EncryptMessage(sv, keys, result, false); };
  a.SignEncrypt = [&sv, &keys](int16_t& result, uint16_t) {
    EncryptMessage(sv, keys, result, true);
  };
  a.ExtractKeys = [&sv](int16_t& result, uint16_t) {
    GrabKeyBlocksFromMenu(sv.Ui, sv.Env, sv.Settings.PgpOptions, result);
  };
  return a;
}

void RunKeyManagement(Session& s, int16_t& result) {
  uint16_t choice = 0;
  KeyManagement(s.Services, s.Keyring, choice, result);
}

void RunSessionMenu(Session& s) {
  MenuActions actions = BuildActions(s);
  if (SignatureLine* line = s.Signature) {
    actions.StartScreenShown = [line](bool shown) { line->StartScreenShown(shown); };
    actions.AfterChoice = [line] { line->AfterChoice(); };
  }
  RunMainLoop(s.Services.Ui, s.Services.Settings, actions);
}

}  // namespace wx
