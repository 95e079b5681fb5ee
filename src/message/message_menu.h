// The main menu's message items: each runs an operation of message_operations.h on the
// MessageFile with PGP from the PGP directory, on the real screen, through one call, so
// the menu dispatches them alike.
#pragma once

#include <cstdint>

#include "message/merge_decrypted.h"
#include "message/message_operations.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

// The main menu's message items. Sign and ClearSign hand the menu's choice to the merge;
// ClearSignAndCollar collars when PGP returned 0 and the message was rebuilt; a collared
// message is checked uncollared and collared again (the result is then Ok); Decrypt
// returns Ok, having shown everything itself; Collar returns Ok, or Collar(...) when
// there was nothing to do, for the menu to show.
enum class MessageItem {
  Sign,
  ClearSign,
  ClearSignAndCollar,
  CheckSignature,
  Decrypt,
  Collar,
  Uncollar
};

// An item on the real screen. choice is the menu's value (item number or hotkey code).
// PGP runs in env.workDir, where the WorkFile and PGP's output go. The settings and MyName
// are read as they stand when an item is chosen. badSignature is prepared once at start-up.
// A fatal file error (the WorkFile cannot be written) raises RunTimeError; the
// MessageFile is then as it was.
OperationResult MessageItemOnScreen(MessageItem item, Ui& ui, const Settings& settings,
                                    const PgpEnvironment& env,
                                    const BadSignatureSearch& badSignature, uint16_t choice);

// The same on any OperationUi: what each item runs once it has its screen.
OperationResult RunMessageItem(MessageItem item, OperationUi& screen, const PgpEnvironment& env,
                               const Settings& settings, const BadSignatureSearch& badSignature,
                               uint16_t choice);

}  // namespace wx
