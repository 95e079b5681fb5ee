#include "keymgmt/key_management.h"

#include "keymgmt/key_commands.h"
#include "keymgmt/key_management_menu.h"
#include "keyring/key_browser.h"
#include "keyring/keyring_reader.h"
#include "pgprun/program_runner.h"
#include "pgprun/user_id_argument.h"
#include "ui/wait_key.h"

namespace wx {

namespace {

void RunKeyCommand(Services& s, KeyCommand command, const std::string& userId,
                   int16_t& pgpResult) {
  Console& con = s.ui.con;
  con.SaveScreen();
  if (AsksTheUser(command)) con.SetTextAttr(7);
  const PgpCommand cmd = KeyPgpCommand(command, s.settings.PgpOptions, userId,
                                       MyNameArgument(s.env, s.settings.PgpVersion));
  const int result =
      RunProgram(con, s.env.PgpProgram(), ChildCommand{cmd.Line, cmd.Args}, cmd.Title);
  if (KeepsResult(command)) pgpResult = static_cast<int16_t>(result);
  if (PausesAfter(command, result)) WaitAnyKey(s.ui);
  if (AsksTheUser(command)) s.ui.kbd.FlushKeyboard();
  if (command == KeyCommand::Generate)
    con.RestoreScreenWiped();
  else
    con.RestoreScreen();
}

// Certify, Remove and Remove signature: the key from the public keyring, then PGP on it.
void PickAndRun(Services& s, KeyringState& keys, KeyCommand command, int16_t& pgpResult) {
  const std::string& pubring = s.env.PublicRing();
  KeyNumber count = ReadKeyring(pubring, keys.list, s.settings.PgpVersion);
  PickKeyRequest request;
  request.keyringName = pubring;
  request.rows = PickRows(count);
  request.count = count;
  request.start = 1;
  request.colors = BrowserColors::From(s.ui.colors);
  request.title = KeyPickTitle(command) + pubring + "]";
  request.noTagging = true;
  const int32_t picked = PickKey(s, keys, request);
  std::string userId;
  const bool chosen = picked > 0;
  if (chosen) userId = UserIdArgument(keys.list[static_cast<KeyNumber>(picked)], s.settings.PgpVersion);
  ClearKeyList(keys.list, count);
  if (chosen) RunKeyCommand(s, command, userId, pgpResult);
}

void CarryOut(Services& s, KeyringState& keys, KeyCommand command, int16_t& pgpResult) {
  switch (command) {
    case KeyCommand::Certify:
    case KeyCommand::Remove:
    case KeyCommand::RemoveSignature:
      PickAndRun(s, keys, command, pgpResult);
      return;
    case KeyCommand::SelectUserId:
      SelectUserId(s, keys);
      return;
    case KeyCommand::View:
    case KeyCommand::Fingerprints:
    case KeyCommand::Check:
      s.env.PublicRing();  // PGP uses its own default, but the path is filled in all the same
      RunKeyCommand(s, command, {}, pgpResult);
      return;
    case KeyCommand::Generate:
    case KeyCommand::Edit:
      RunKeyCommand(s, command, {}, pgpResult);
      return;
  }
}

}  // namespace

void KeyManagement(Services& s, KeyringState& keys, uint16_t& menuChoice, int16_t& pgpResult) {
  do {
    KeyManagementMenu(s.ui, menuChoice);
    if (menuChoice >= 1 && menuChoice <= KeyMenuItems)
      CarryOut(s, keys, static_cast<KeyCommand>(menuChoice), pgpResult);
    pgpResult = 0;
  } while (menuChoice != KeyMenuQuit);
}

}  // namespace wx
