// The main menu's operations on the MessageFile: sign, clear-sign (and collar), check
// the signature, decrypt, collar and uncollar. They reach the screen, the keyboard and
// the program runner only through OperationUi, so that the menu code wires them with
// one line each and tests run them against a recording double.
#pragma once

#include <cstdint>
#include <string>

#include "support/settings.h"
#include "message/merge_decrypted.h"
#include "pgprun/operation_ui.h"
#include "pgprun/pgp_command.h"

namespace wx {

// Shows what an operation reported (a screen line, a box); true when there was nothing
// to report.
bool Report(const MessageResult& r, OperationUi& ui);

// What every operation needs besides the message: where PGP runs, who signs, and the
// settings of the run.
struct OperationContext {
  // Where the WorkFile and PGP's output go; empty for the process's current directory,
  // which also makes the messages name the files as PGP sees them ("MSG00001.asc").
  std::string CurrentDir;
  std::string MyName;
  const Settings& Config;
  const BadSignatureSearch& BadSignature;
};

// menu_choice is the main menu's item number or hotkey code, handed to MergeBack.
void Sign(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
          const OperationContext& ctx, OperationUi& ui);
void ClearSign(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
               const OperationContext& ctx, OperationUi& ui);
// Clear-signs and, when that worked and the message was rebuilt, collars the result.
void ClearSignAndCollar(const std::string& message_file, int16_t& pgp_result, uint16_t menu_choice,
                        const OperationContext& ctx, OperationUi& ui);
void CheckSignature(const std::string& message_file, int16_t& pgp_result,
                    const OperationContext& ctx, OperationUi& ui);
// PGP's exit code when a signature does not verify; while decrypting it still writes the
// plain text.
inline constexpr int kPgpSignatureCheckError = 30;

// Merges PGP's plain text when PGP returned 0, or 30 with its output file there (the
// warning block then stands on top); any other code deletes the WorkFile and leaves the
// message as it was.
void Decrypt(const std::string& message_file, int16_t& pgp_result, const OperationContext& ctx,
             OperationUi& ui);
// The menu items: the result code (0, 40, 41) goes to pgp_result; a failed rewrite is
// shown in a MessageBox.
void CollarMessage(const std::string& message_file, int16_t& pgp_result, OperationUi& ui);
void UncollarMessage(const std::string& message_file, int16_t& pgp_result, OperationUi& ui);

}  // namespace wx
