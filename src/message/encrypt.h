// The main menu's Encrypt and Sign & Encrypt: the user picks recipients from the public
// keyring on a dimmed screen, PGP encrypts the message body to them (and signs it with
// MyName), and the message is rebuilt around PGP's output with the encryption kludge.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_browser.h"
#include "message/message_operations.h"
#include "pgprun/recipients.h"

namespace wx {

// PGP runs in env.workDir (the WorkFile, its output and pgpusers.lst go there);
// env.pubringPath is filled in when empty. On
// Escape in the browser the result is Cancelled and nothing runs; else it is PGP's exit
// code, or Reported when pgpusers.lst could not be made. The key list and the tags
// are empty again afterwards, and pgpusers.lst is gone whatever happened.
OperationResult Encrypt(const std::string& messageFile, Ui& ui, const Settings& settings,
                        PgpEnvironment& env, KeyringState& keys, OperationUi& screen);
OperationResult SignAndEncrypt(const std::string& messageFile, Ui& ui, const Settings& settings,
                               PgpEnvironment& env, KeyringState& keys, OperationUi& screen);

// The message half of encrypting to a group, whose members were tagged and turned into
// recipients by the group commands: pgpusers.lst when their form needs it, PGP run in
// env.workDir (with sign, it also signs with PGP's default user ID), and PGP's output
// merged back with the encryption kludge. Every failure is told on the screen.
void EncryptToGroupMembers(const std::string& messageFile, const Recipients& recipients,
                           bool sign, const PgpEnvironment& env, const Settings& config,
                           OperationUi& screen);

// The same on the real screen, with PGP from the PGP directory in the current directory.
OperationResult EncryptMessage(Ui& ui, const Settings& settings, PgpEnvironment& env,
                               KeyringState& keys, bool sign);

}  // namespace wx
