/*
 * Shows the key menu in a loop and carries out each command until quit is chosen. CarryOut splits
 * the commands three ways: some need a key from the public keyring first (PickAndRun), some go
 * straight to PGP, and one selects a user ID. Both PGP paths end in RunKeyCommand, which saves the
 * screen, runs the program and restores the screen. The key list in KeyringState is shared, and
 * PickAndRun clears it before PGP starts.
 */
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

OperationResult RunKeyCommand(Ui& ui, const Settings& settings, PgpEnvironment& env,
                              KeyCommand command, const std::string& userId) {
  Console& con = ui.Con;
  con.SaveScreen();
  if (AsksTheUser(command)) con.SetTextAttr(7);
  const PgpCommand cmd =
      KeyPgpCommand(command, settings.PgpOptions, userId, MyNameArgument(env, settings.PgpVersion));
  const int result = RunProgram(con, env.PgpProgram(), ChildCommand{cmd.Line, cmd.Args}, cmd.Title);
  if (PausesAfter(command, result)) WaitAnyKey(ui);
  // Keys left over from PGP's questions must not reach the menu that comes up next.
  if (AsksTheUser(command)) ui.Kbd.FlushKeyboard();
  if (command == KeyCommand::Generate)
    con.RestoreScreenWiped();
  else
    con.RestoreScreen();
  return KeepsResult(command) ? OperationResult::PgpExit(result) : OperationResult::Ok();
}

// Certify, Remove and Remove signature: the key from the public keyring, then PGP on it.
OperationResult PickAndRun(Ui& ui, const Settings& settings, PgpEnvironment& env,
                           KeyringState& keys, KeyCommand command) {
  const std::string& pubring = env.PublicRing();
  // A setup of both kinds offers the PGP 2.x ring's keys too.
  KeyNumber count = ReadBothKinds(env.ClassicPubringPath, pubring, keys.List, settings.PgpVersion);
  PickKeyRequest request;
  request.KeyringName = pubring;
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = 1;
  request.Colors = BrowserColors::From(ui.Colors);
  // KeyPickTitle gives nullptr for commands that pick no key, so CarryOut must not send those
  // here.
  request.Title = KeyPickTitle(command) + pubring + "]";
  request.NoTagging = true;
  const int32_t picked = PickKey(ui, settings, env, keys, request);
  std::string userId;
  // Keys are numbered from 1, so zero or a negative result means no key was picked.
  const bool chosen = picked > 0;
  if (chosen)
    userId = UserIdArgument(keys.List[static_cast<KeyNumber>(picked)], settings.PgpVersion);
  // The user ID is taken from its list entry before this empties the list, picked or not.
  ClearKeyList(keys.List, count);
  if (!chosen) return OperationResult::Cancelled();
  return RunKeyCommand(ui, settings, env, command, userId);
}

OperationResult CarryOut(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                         KeyCommand command) {
  switch (command) {
    case KeyCommand::Certify:
    case KeyCommand::Remove:
    case KeyCommand::RemoveSignature:
      return PickAndRun(ui, settings, env, keys, command);
    case KeyCommand::SelectUserId:
      SelectUserId(ui, settings, env, keys);
      return OperationResult::Ok();
    case KeyCommand::View:
    case KeyCommand::Fingerprints:
    case KeyCommand::Check:
      env.PublicRing();  // PGP uses its own default, but the path is filled in all the same
      return RunKeyCommand(ui, settings, env, command, {});
    case KeyCommand::Generate:
    case KeyCommand::Edit:
      return RunKeyCommand(ui, settings, env, command, {});
  }
  return OperationResult::Ok();
}

}  // namespace

OperationResult KeyManagement(Ui& ui, const Settings& settings, PgpEnvironment& env,
                              KeyringState& keys, uint16_t& menuChoice) {
  // The menu sets menuChoice anew each round: 3 is cast to Edit and run, while 18 lies outside 1
  // to 9, so nothing runs and the loop ends.
  do {
    KeyManagementMenu(ui, menuChoice);
    // Each command's result has been seen on PGP's screen: the menu tells nothing more.
    if (menuChoice >= 1 && menuChoice <= KeyMenuItems)
      CarryOut(ui, settings, env, keys, static_cast<KeyCommand>(menuChoice));
  } while (menuChoice != KeyMenuQuit);
  return OperationResult::Ok();
}

}  // namespace wx
