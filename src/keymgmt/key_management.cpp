/*
 * Shows the key menu again and again and carries out each choice. CarryOut sends commands that
 * need a key through PickAndRun, which reads the public keyring, gets a pick and empties the list;
 * the other PGP commands go straight to RunKeyCommand. That function saves the screen, runs PGP
 * and restores the screen. The keyring state and the PGP result belong to the caller and are
 * passed by reference all the way down.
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

void RunKeyCommand(Services& s, KeyCommand command, const std::string& userId,
                   int16_t& pgpResult) {
  Console& con = s.Ui.Con;
  con.SaveScreen();
  if (AsksTheUser(command)) con.SetTextAttr(7);
  const PgpCommand cmd = KeyPgpCommand(command, s.Settings.PgpOptions, userId,
                                       MyNameArgument(s.Env, s.Settings.PgpVersion));
  const int result =
      RunProgram(con, s.Env.PgpProgram(), ChildCommand{cmd.Line, cmd.Args}, cmd.Title);
  // For View, Fingerprints and Check the caller's value is left as it was.
  if (KeepsResult(command)) pgpResult = static_cast<int16_t>(result);
  // The pause comes before the screen is restored, which would wipe out the output the user is to
  // read.
  if (PausesAfter(command, result)) WaitAnyKey(s.Ui);
  // Keys left over from the dialogue with PGP would otherwise reach the menu as choices.
  if (AsksTheUser(command)) s.Ui.Kbd.FlushKeyboard();
  if (command == KeyCommand::Generate)
    con.RestoreScreenWiped();
  else
    con.RestoreScreen();
}

// Certify, Remove and Remove signature: the key from the public keyring, then PGP on it.
void PickAndRun(Services& s, KeyringState& keys, KeyCommand command, int16_t& pgpResult) {
  const std::string& pubring = s.Env.PublicRing();
  KeyNumber count = ReadKeyring(pubring, keys.List, s.Settings.PgpVersion);
  PickKeyRequest request;
  request.KeyringName = pubring;
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = 1;
  request.Colors = BrowserColors::From(s.Ui.Colors);
  // KeyPickTitle may return nullptr, which must not be added to a string; CarryOut sends just the
  // three commands that have a title here.
  request.Title = KeyPickTitle(command) + pubring + "]";
  request.NoTagging = true;
  const int32_t picked = PickKey(s, keys, request);
  std::string userId;
  // Keys are numbered from 1, so 0 or a negative number means that none was picked.
  const bool chosen = picked > 0;
  // The argument is copied out of the list entry before ClearKeyList empties the list, and PGP
  // runs only after that.
  if (chosen) userId = UserIdArgument(keys.List[static_cast<KeyNumber>(picked)], s.Settings.PgpVersion);
  ClearKeyList(keys.List, count);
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
      s.Env.PublicRing();  // PGP uses its own default, but the path is filled in all the same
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
    KeyManagementMenu(s.Ui, menuChoice);
    // The cast relies on the KeyCommand values following the menu items from 1 to 9. A choice of 0
    // runs nothing and shows the menu again, and KeyMenuQuit lies outside the range and ends the
    // loop.
    if (menuChoice >= 1 && menuChoice <= KeyMenuItems)
      CarryOut(s, keys, static_cast<KeyCommand>(menuChoice), pgpResult);
    pgpResult = 0;
  } while (menuChoice != KeyMenuQuit);
}

}  // namespace wx
