// The main menu's message items, one call each: they run the operations of
// message_operations.h on the MessageFile with PGP from the PGP directory, on the real
// screen. Every item takes the same arguments, so the menu can dispatch them alike.
#pragma once

#include <cstdint>

#include "message/merge_decrypted.h"
#include "message/message_operations.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

// choice is the menu's value (item number or hotkey code): signing hands it to the merge.
// PGP runs in env.workDir, where the WorkFile and PGP's output go. The settings and MyName
// are read as they stand when an item is chosen. badSignature is prepared once at start-up.
// A fatal file error (the WorkFile cannot be written) raises RunTimeError; the
// MessageFile is then as it was.
OperationResult SignMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                            const BadSignatureSearch& badSignature, uint16_t choice);
OperationResult ClearSignMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                 const BadSignatureSearch& badSignature, uint16_t choice);
// Clear-signs, and collars when PGP returned 0 and the message was rebuilt.
OperationResult ClearSignAndCollarMessage(Ui& ui, const Settings& settings,
                                          const PgpEnvironment& env,
                                          const BadSignatureSearch& badSignature, uint16_t choice);
// A collared message is checked uncollared and collared again; the result is then Ok.
OperationResult CheckMessageSignature(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                      const BadSignatureSearch& badSignature, uint16_t choice);
// Decrypts (or takes the signature off) and returns Ok: Decrypt has shown everything
// itself.
OperationResult DecryptMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                               const BadSignatureSearch& badSignature, uint16_t choice);
// Ok, or Collar(...) when there was nothing to do, for the menu to show.
OperationResult CollarMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                              const BadSignatureSearch& badSignature, uint16_t choice);
OperationResult UncollarMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                const BadSignatureSearch& badSignature, uint16_t choice);

// The items above on any OperationUi: what each of them runs once it has its screen.
enum class MessageItem {
  Sign,
  ClearSign,
  ClearSignAndCollar,
  CheckSignature,
  Decrypt,
  Collar,
  Uncollar
};
OperationResult RunMessageItem(MessageItem item, OperationUi& screen, const PgpEnvironment& env,
                               const Settings& settings, const BadSignatureSearch& badSignature,
                               uint16_t choice);

}  // namespace wx
