// The names of the files around one message operation, and the result an operation
// hands back to the menu code that shows it.
#pragma once

#include <cstdint>
#include <string>

#include "pgprun/operation_result.h"
#include "pgprun/pgp_command.h"

namespace wx {

struct MessageName {
  std::string Dir;   // up to and including the last "/"; empty for a bare name
  std::string Base;  // without directory and extension
  std::string Ext;   // from the last "." of the name on, or empty
};
MessageName SplitMessageName(const std::string& path);

// WENDAX.TMP in the current directory: the text handed to PGP.
std::string WorkFilePath(const std::string& currentDir);
// The base name plus ".asc": what PGP writes with "-o" (relative to the current directory).
std::string PgpOutputFileName(const std::string& messageFile);
std::string PgpOutputFilePath(const std::string& currentDir, const std::string& messageFile);
// Where PGP writes with "-o" in one operation: the base name plus ".asc" in the current
// directory, unless a file of that name is there already (the MessageFile itself, or any
// other file this run did not make); then the first free "BASE_N.asc" (N from 1). Base
// is what the argument line takes (PGP adds ".asc"), Path where the file then lies.
struct PgpOutput {
  std::string Base;
  std::string Path;
};
PgpOutput ChoosePgpOutput(const std::string& currentDir, const std::string& messageFile);
// WENDAX.TMP in the MessageFile's own directory, so that the rename stays in one directory.
std::string RewriteFilePath(const std::string& messageFile);

// The PgpResult of an operation that has already told the user what went wrong.
inline constexpr int16_t ReportedByItself = 100;

// What a message operation reports. Ok() when there is nothing to tell; otherwise Box
// goes into a MessageBox that waits for a key, ScreenLine is written as a plain line,
// and Code is ReportedByItself. Collaring leaves 0, 40 or 41 in Code.
struct MessageResult {
  int16_t Code = 0;
  std::string Box;
  std::string ScreenLine;
  bool Ok() const { return Box.empty() && ScreenLine.empty(); }
};
// What the menu is told of it: Ok, Collar(...) for 40 and 41, Reported for ReportedByItself.
OperationResult ResultOf(const MessageResult& r);

}  // namespace wx
