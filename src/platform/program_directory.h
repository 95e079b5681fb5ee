// Where the program's own files live (WENDAX.CFG, GROUPS.DAT, WENDAX.DOC), decided from
// the environment and the executable's place. ProgramDirectory(), EnsureProgramDirectory()
// and HelpDocumentPath() in file_lookup.h apply these rules to the running process.
#pragma once

#include <string>

namespace wx {

// What the rules look at; empty strings for unset variables.
struct ProgramPlaces {
  std::string WendaxHome;     // $WENDAX_HOME
  std::string ExecutableDir;  // the running executable's directory, ending with "/"
  std::string XdgConfigHome;  // $XDG_CONFIG_HOME
  std::string Home;           // $HOME, else the password database's home directory
};

// The places of this process.
ProgramPlaces CurrentProgramPlaces();

// WENDAX_HOME when set; else the executable's directory when it holds WENDAX.CFG (a
// portable install); else $XDG_CONFIG_HOME/wendax (an absolute XDG_CONFIG_HOME only),
// else ~/.config/wendax; the executable's directory when there is no home at all.
// Ends with "/".
std::string ResolveProgramDirectory(const ProgramPlaces& places);

// WENDAX.DOC in the program directory, else beside the executable (a build tree), else
// in the installed ../share/wendax/ next to the executable's bin/; the program
// directory's name for it when it is nowhere.
std::string ResolveHelpDocument(const std::string& programDir, const std::string& executableDir);

// Makes dir and any missing parent with mode 0700. True when dir then is a directory
// this process may write to; false with errno set otherwise (ENOTDIR, EACCES, ...).
bool MakeWritableDirectory(const std::string& dir);

}  // namespace wx
