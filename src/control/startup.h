// The start-up steps that speak to the user on the start screen: locating PGP and
// reading its CONFIG.TXT, the MyName warning, and taking the message file.
#pragma once

#include <string>

#include "support/pgp_environment.h"
#include "ui/ui.h"

namespace wx {

// Fills the PGP directory, MyName and the PUBRING path from PGPPATH and CONFIG.TXT.
// False when the program must end (after the line and a key).
bool LocatePgp(Ui& ui, PgpEnvironment& env, const char* pgpPath);

// Shows the MyName warning window and waits for a key.
void WarnMissingMyName(Ui& ui, const std::string& pgpDir);

// Makes the message file absolute and checks that it can be read. False when the
// program must end (after the line and a key).
bool TakeMessageFile(Ui& ui, PgpEnvironment& env, const std::string& arg, const std::string& cwd);

// A line when the message names a character set (its CHRS kludge, else defaultChrs) that
// is not known: it is shown as code page 437.
void ShowMessageCharset(Ui& ui, const std::string& messageFile, const std::string& defaultChrs);

}  // namespace wx
