// Where PGP lives and what it is configured with: the PGP directory from PGPPATH, the
// program, MyName and PUBRING from its CONFIG.TXT, and the message file being worked on.
#pragma once

#include <string>

namespace wx {

struct PgpEnvironment {
  std::string PgpDir;       // PGPPATH as given, or the GnuPG 2 home in use
  std::string Program;      // the PGP program when it is not in PgpDir (wendax-pgp for a
                            // GnuPG 2 home); empty: PgpDir's own
  std::string MyName;       // a single blank when CONFIG.TXT names none
  std::string PubringPath;  // empty until CONFIG.TXT names one or a view fills it in
  std::string MessageFile;  // absolute, letters as given
  // Where PGP runs and the files handed to it go (the WorkFile, PGP's output, pgpusers.lst,
  // key.asc, tmpkeys.asc); empty: the process's current directory.
  std::string WorkDir;
  // Beside a GnuPG 2 keybox (PubringPath), the PGP 2.x rings used together with it: the
  // PGP directory's PUBRING.PGP and SECRING.PGP (without PGPPATH, ~/.pgp's) when one of
  // them is there. Empty in a setup of one kind.
  std::string ClassicPubringPath;
  std::string ClassicSecringPath;

  // A fixed file of the PGP directory, found in any letter case; one that is not there
  // is named in lower case, as a Linux system spells it.
  std::string PgpFile(const std::string& dosName) const;
  // Program when set; else PGP.EXE in any letter case, or else "pgp"; empty when neither
  // exists.
  std::string PgpProgram() const;
  // The public keyring; an empty PUBRING path is filled in once and kept.
  const std::string& PublicRing();
  std::string SecretRing() const { return PgpFile("SECRING.PGP"); }
};

struct PgpConfig {
  bool Opened = false;
  std::string MyName;
  std::string Pubring;
};

// Reads the MyName and PUBRING lines of CONFIG.TXT: the key in column 1 in any case,
// the value after the first "=" (the whole line without one), blanks and double quotes
// removed from both ends; a later line wins.
PgpConfig ReadPgpConfig(const std::string& path);

// The directory as the MyName warning shows it: as it is up to 20 characters, else
// "..." and its last 15 characters.
std::string ShownPgpDirectory(const std::string& dir);
// configName: the configuration file's name as it is on disk.
std::string MyNameWarningText(const std::string& dir, const std::string& configName = "config.txt");

// The message file name made absolute against cwd, "." and ".." resolved, letters kept.
std::string AbsoluteMessagePath(const std::string& name, const std::string& cwd);

}  // namespace wx
