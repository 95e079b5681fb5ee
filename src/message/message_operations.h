// The main menu's operations on the MessageFile: sign, clear-sign (and collar), check
// the signature, decrypt, collar and uncollar. They reach the screen, the keyboard and
// the program runner only through OperationUi, so that the menu code wires them with
// one line each and tests run them against a recording double.
#pragma once

#include <cstdint>
#include <string>

#include "message/merge_decrypted.h"
#include "pgprun/operation_result.h"
#include "pgprun/operation_ui.h"
#include "pgprun/pgp_command.h"
#include "support/pgp_environment.h"
#include "support/settings.h"

namespace wx {

// Shows what an operation reported (a screen line, a box); true when there was nothing
// to report.
bool Report(const MessageResult& r, OperationUi& ui);

// Every operation reads PGP's environment (MyName, and env.workDir: where the WorkFile and
// PGP's output go; empty for the process's current directory, which also makes the
// messages name the files as PGP sees them, "MSG00001.asc") and the settings of the run.
// menu_choice is the main menu's item number or hotkey code, handed to MergeBack. Each
// returns PGP's exit code as a result (Ok for 0).
OperationResult Sign(const std::string& messageFile, uint16_t menuChoice, const PgpEnvironment& env,
                     const Settings& config, OperationUi& ui);
OperationResult ClearSign(const std::string& messageFile, uint16_t menuChoice,
                          const PgpEnvironment& env, const Settings& config, OperationUi& ui);
// Clear-signs and, when that worked and the message was rebuilt, collars the result.
OperationResult ClearSignAndCollar(const std::string& messageFile, uint16_t menuChoice,
                                   const PgpEnvironment& env, const Settings& config,
                                   OperationUi& ui);
// Ok when a collared message was checked (it ends as it was) or no signed text was found
// (the box has said so).
OperationResult CheckSignature(const std::string& messageFile, const PgpEnvironment& env,
                               const Settings& config, OperationUi& ui);
// PGP's exit code when a signature does not verify; while decrypting it still writes the
// plain text.
inline constexpr int PgpSignatureCheckError = 30;

// Merges PGP's plain text when PGP returned 0, or 30 with its output file there (the
// warning block then stands on top); any other code leaves the message as it was. The
// WorkFile and PGP's output are removed, except the output of a merge that failed (a
// read-only message): that is the text the user asked for, kept where PGP wrote it, and
// the screen says where (DecryptedTextKeptText). badSignature is prepared once at
// start-up.
std::string DecryptedTextKeptText(const std::string& outputFile);
OperationResult Decrypt(const std::string& messageFile, const PgpEnvironment& env,
                        const Settings& config, const BadSignatureSearch& badSignature,
                        OperationUi& ui);
// The menu items: Ok, Collar(...) when there was nothing to do, Reported after a failed
// rewrite (shown in a MessageBox).
OperationResult CollarMessage(const std::string& messageFile, OperationUi& ui);
OperationResult UncollarMessage(const std::string& messageFile, OperationUi& ui);

}  // namespace wx
