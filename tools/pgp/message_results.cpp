/*
 * Holds a command to exactly one input file, and settles the name of a decrypted text before
 * moving it there. A result bound for stdout gets no line naming it.
 */
#include "message_results.h"

#include "exit_codes.h"
#include "message_io.h"
#include "message_parts.h"
#include "terminal_io.h"

namespace wx::pgp {

const std::string& OnlyInputFile(const CommandLine& c) {
  if (c.Args.empty()) throw PgpFailure{BadArguments, "No file name given."};
  if (c.Args.size() > 1)
    throw PgpFailure{BadArguments, "Unexpected argument: '" + c.Args[1] + "'."};
  return c.Args[0];
}

void SayResultFile(const std::string& outName, bool clear, bool armor) {
  if (IsStdout(outName)) {
    // The result is on stdout: nothing to name.
  } else if (clear) {
    Say("\nClear signature file: " + outName + "\n");
  } else {
    Say(std::string(armor ? "\nTransport armor file: " : "\nCiphertext file: ") + outName + "\n");
  }
}

void WritePlaintext(const CommandLine& c, const std::string& input, const std::string& plain) {
  std::string outName = OutputToStdout(c) ? FilterInput
                         : c.Output        ? *c.Output
                                           : DefaultOutput(input, "");
  // The names are compared as text, and before the overwrite check, so that the check is made on
  // the final name: -o letter.pgp with input letter.pgp becomes letter.pgp.out.
  if (outName == input && !IsStdout(outName)) outName += ".out";
  CheckOverwrite(c, outName);
  MoveResult(outName, plain);
  if (!IsStdout(outName)) Say("\nPlaintext filename: " + outName + "\n");
}

}  // namespace wx::pgp
