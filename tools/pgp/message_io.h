// Where a message comes from and its result goes: the named files, or for -f stdin and
// stdout (and stdout for -o -).
#pragma once

#include <string>

#include "command_line.h"

namespace wx::pgp {

// The message: stdin for -f, else the file. Throws PgpFailure.
std::string ReadMessage(const CommandLine& c, const std::string& input);

// The name a literal packet gives the message: the file's own name, "stdin" for -f.
std::string LiteralName(const CommandLine& c, const std::string& input);

// Writes the result: to stdout when the output is "-" (-f, -o -), else whole into the
// file by an atomic rename (an existing file keeps its permissions). The file is not
// synced, as gpg and PGP 2.6 leave theirs: the message it was made from is left as it
// was, and Wendax syncs the message it rewrites from it. Throws PgpFailure.
void WriteResult(const std::string& output, const std::string& data);
// The same for a result that gpg wrote into made, a file of this run's scratch directory:
// renamed into place when both are on one file system, else copied.
void MoveResult(const std::string& output, const std::string& made);

// Whether output names stdout.
bool IsStdout(const std::string& output);

}  // namespace wx::pgp
