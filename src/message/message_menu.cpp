/*
 * Runs the message operation that belongs to a menu item. MessageItemOnScreen puts the real screen
 * behind a ScreenOperationUi and hands it to RunMessageItem, which takes the message's path from
 * env and passes back the operation's result, except for Decrypt.
 */
#include "message/message_menu.h"

#include "message/message_operations.h"
#include "pgprun/screen_operation_ui.h"

namespace wx {

OperationResult MessageItemOnScreen(MessageItem item, Ui& ui, const Settings& settings,
                                    const PgpEnvironment& env,
                                    const BadSignatureSearch& badSignature, uint16_t choice) {
  // A local object: it lasts just as long as the operation, which must not keep a reference to it.
  ScreenOperationUi screen(ui, env.PgpProgram());
  return RunMessageItem(item, screen, env, settings, badSignature, choice);
}

OperationResult RunMessageItem(MessageItem item, OperationUi& screen, const PgpEnvironment& env,
                               const Settings& settings, const BadSignatureSearch& badSignature,
                               uint16_t choice) {
  const std::string& message = env.MessageFile;
  // Without a default label, a compiler can warn when a new MessageItem has no case here.
  switch (item) {
    case MessageItem::Sign:
      return Sign(message, choice, env, settings, screen);
    case MessageItem::ClearSign:
      return ClearSign(message, choice, env, settings, screen);
    case MessageItem::ClearSignAndCollar:
      return ClearSignAndCollar(message, choice, env, settings, screen);
    case MessageItem::CheckSignature:
      return CheckSignature(message, env, settings, screen);
    case MessageItem::Decrypt:
      Decrypt(message, env, settings, badSignature, screen);
      return OperationResult::Ok();  // Decrypt has told the user everything itself
    case MessageItem::Collar:
      return CollarMessage(message, screen);
    case MessageItem::Uncollar:
      return UncollarMessage(message, screen);
  }
  // Reached only by a value that matches no enumerator; nothing has run then.
  return OperationResult::Ok();
}

}  // namespace wx
