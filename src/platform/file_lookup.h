// Paths on Linux: the program's own directory, and the fixed DOS file names (PGP.EXE,
// CONFIG.TXT, WENDAX.CFG, ...) found in their directory in any letter case.
#pragma once

#include <string>

namespace wx {

// The directory of the running executable, or WENDAX_HOME when set; ends with "/".
std::string ProgramDirectory();

// Makes the program directory when it is not there yet, before the first file is
// written into it (GROUPS.DAT); false with errno set when it cannot be made.
bool EnsureProgramDirectory();

// The online help document WENDAX.DOC: in the program directory, else beside the
// executable; the program directory's name for it when it is nowhere.
std::string HelpDocumentPath();

// dir + "/" + the existing entry whose name equals name ignoring case (an exact match
// first); dir + "/" + name as given when there is none.
std::string FindFileNoCase(const std::string& dir, const std::string& name);

// Whether FindFileNoCase found an existing file.
bool FileExists(const std::string& path);

// dir and name joined by exactly one "/".
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace wx
