// Paths on Linux: the program's own directory, and the fixed DOS file names (PGP.EXE,
// CONFIG.TXT, WENDAX.CFG, ...) found in their directory in any letter case.
#pragma once

#include <string>

namespace wx {

// The program's own directory (WENDAX.CFG, GROUPS.DAT, WENDAX.DOC); ends with "/".
// WENDAX_HOME when set; else the executable's directory when it holds WENDAX.CFG (a
// portable install); else $XDG_CONFIG_HOME/wendax (~/.config/wendax), which need not
// exist yet: nothing is made before the first write.
std::string ProgramDirectory();

// Makes the program directory (mode 0700, parents too) when it is not there yet; called
// before the first file is written into it (GROUPS.DAT). False with errno set when it
// cannot be made or written to; the caller reports that, at the moment of writing.
bool EnsureProgramDirectory();

// The online help document WENDAX.DOC: in the program directory, else beside the
// executable (a build tree), else in the installed share/wendax/; the program
// directory's name for it when it is nowhere.
std::string HelpDocumentPath();

// dir + "/" + the existing entry whose name equals name ignoring case (an exact match
// first); dir + "/" + name as given when there is none.
std::string FindFileNoCase(const std::string& dir, const std::string& name);

// Whether FindFileNoCase found an existing file.
bool FileExists(const std::string& path);

// dir and name joined by exactly one "/".
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace wx
