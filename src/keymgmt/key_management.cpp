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

OperationResult RunKeyCommand(Services& s, KeyCommand command, const std::string& userId) {
  Console& con = s.Ui.Con;
  con.SaveScreen();
  if (AsksTheUser(command)) con.SetTextAttr(7);
  const PgpCommand cmd = KeyPgpCommand(command, s.Settings.PgpOptions, userId,
                                       MyNameArgument(s.Env, s.Settings.PgpVersion));
  const int result =
      RunProgram(con, s.Env.PgpProgram(), ChildCommand{cmd.Line, cmd.Args}, cmd.Title);
  if (PausesAfter(command, result)) WaitAnyKey(s.Ui);
  if (AsksTheUser(command)) s.Ui.Kbd.FlushKeyboard();
  if (command == KeyCommand::Generate)
    con.RestoreScreenWiped();
  else
    con.RestoreScreen();
  return KeepsResult(command) ? OperationResult::PgpExit(result) : OperationResult::Ok();
}

// Certify, Remove and Remove signature: the key from the public keyring, then PGP on it.
OperationResult PickAndRun(Services& s, KeyringState& keys, KeyCommand command) {
  const std::string& pubring = s.Env.PublicRing();
  KeyNumber count = ReadKeyring(pubring, keys.List, s.Settings.PgpVersion);
  PickKeyRequest request;
  request.KeyringName = pubring;
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = 1;
  request.Colors = BrowserColors::From(s.Ui.Colors);
  request.Title = KeyPickTitle(command) + pubring + "]";
  request.NoTagging = true;
  const int32_t picked = PickKey(s, keys, request);
  std::string userId;
  const bool chosen = picked > 0;
  if (chosen) userId = UserIdArgument(keys.List[static_cast<KeyNumber>(picked)], s.Settings.PgpVersion);
  ClearKeyList(keys.List, count);
  if (!chosen) return OperationResult::Cancelled();
  return RunKeyCommand(s, command, userId);
}

OperationResult CarryOut(Services& s, KeyringState& keys, KeyCommand command) {
  switch (command) {
    case KeyCommand::Certify:
    case KeyCommand::Remove:
    case KeyCommand::RemoveSignature:
      return PickAndRun(s, keys, command);
    case KeyCommand::SelectUserId:
      SelectUserId(s, keys);
      return OperationResult::Ok();
    case KeyCommand::View:
    case KeyCommand::Fingerprints:
    case KeyCommand::Check:
      s.Env.PublicRing();  // PGP uses its own default, but the path is filled in all the same
      return RunKeyCommand(s, command, {});
    case KeyCommand::Generate:
    case KeyCommand::Edit:
      return RunKeyCommand(s, command, {});
  }
  return OperationResult::Ok();
}

}  // namespace

OperationResult KeyManagement(Services& s, KeyringState& keys, uint16_t& menuChoice) {
  do {
    KeyManagementMenu(s.Ui, menuChoice);
    // Each command's result has been seen on PGP's screen: the menu tells nothing more.
    if (menuChoice >= 1 && menuChoice <= KeyMenuItems)
      CarryOut(s, keys, static_cast<KeyCommand>(menuChoice));
  } while (menuChoice != KeyMenuQuit);
  return OperationResult::Ok();
}

}  // namespace wx
