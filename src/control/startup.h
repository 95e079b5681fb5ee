// The start-up steps that speak to the user on the start screen: locating PGP and
// reading its CONFIG.TXT, the MyName warning, and taking the message file.
#pragma once

#include <string>

#include "support/pgp_environment.h"
#include "ui/ui.h"

namespace wx {

// What finding PGP looks at; null or empty for unset variables.
struct PgpPlaces {
  const char* PgpPath = nullptr;    // $PGPPATH
  const char* GnupgHome = nullptr;  // $GNUPGHOME
  std::string Home;                 // $HOME
  std::string ExecutableDir;        // this program's directory, ending with "/"
  const char* Path = nullptr;       // $PATH
};
PgpPlaces CurrentPgpPlaces();

// Fills the PGP directory, MyName and the PUBRING path from PGPPATH and CONFIG.TXT, or
// from the GnuPG 2 home in use (gnupg_home.h), which then becomes PGPPATH for the
// programs run from here. False when the program must end (after the line and a key).
bool LocatePgp(Ui& ui, PgpEnvironment& env, const PgpPlaces& places);
// The same with PGPPATH alone.
bool LocatePgp(Ui& ui, PgpEnvironment& env, const char* pgpPath);
// Why PGP cannot be used, for the line on standard error.
std::string NoPgpReason(const PgpPlaces& places);

// Shows the MyName warning window and waits for a key.
// configName: CONFIG.TXT's name as it is on disk.
void WarnMissingMyName(Ui& ui, const std::string& pgpDir, const std::string& configName = "config.txt");

// Makes the message file absolute and checks that it can be read. False when the
// program must end (after the line and a key).
bool TakeMessageFile(Ui& ui, PgpEnvironment& env, const std::string& arg, const std::string& cwd);

// A line when the message names a character set (its CHRS kludge, else defaultChrs) that
// is not known: it is shown as code page 437.
void ShowMessageCharset(Ui& ui, const std::string& messageFile, const std::string& defaultChrs);

}  // namespace wx
