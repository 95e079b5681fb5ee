/*
 * Connects the main menu to the message operations. Each entry point passes its MessageItem to
 * OnScreen, which builds the real screen and calls RunMessageItem; that picks the operation and
 * gives it the MessageFile, the environment and the settings. The outcome comes back through
 * result, which the caller owns.
 */
#include "message/message_menu.h"

#include "message/message_operations.h"
#include "pgprun/screen_operation_ui.h"

namespace wx {

namespace {

void OnScreen(MessageItem item, Services& s, const BadSignatureSearch& badSignature,
              int16_t& result, uint16_t choice) {
  // Built anew for each item, so the program path is the one in force when the item is chosen. It
  // lives until the item has finished.
  ScreenOperationUi screen(s.Ui, s.Env.PgpProgram());
  RunMessageItem(item, screen, s, badSignature, result, choice);
}

}  // namespace

void RunMessageItem(MessageItem item, OperationUi& screen, const Services& s,
                    const BadSignatureSearch& badSignature, int16_t& result, uint16_t choice) {
  const PgpEnvironment& env = s.Env;
  const Settings& config = s.Settings;
  const std::string& message = env.MessageFile;
  // There is no default: a new MessageItem needs its own case, or choosing it would do nothing and
  // leave result as it was.
  switch (item) {
    case MessageItem::Sign:
      Sign(message, result, choice, env, config, screen);
      break;
    case MessageItem::ClearSign:
      ClearSign(message, result, choice, env, config, screen);
      break;
    case MessageItem::ClearSignAndCollar:
      // result ends as PGP's code unless collaring ran, which then overwrites it: PGP 0 followed
      // by collar code 41 gives 41.
      ClearSignAndCollar(message, result, choice, env, config, screen);
      break;
    case MessageItem::CheckSignature:
      // The operations from here on do not take choice; only the signing ones pass it to the
      // merge.
      CheckSignature(message, result, env, config, screen);
      break;
    case MessageItem::Decrypt:
      Decrypt(message, result, env, config, badSignature, screen);
      result = 0;  // Decrypt has told the user everything itself
      break;
    case MessageItem::Collar:
      // This is the overload from message_operations.h, taking a path and a screen. The one
      // defined below takes Services and leads back here, so the argument list decides which runs.
      CollarMessage(message, result, screen);
      break;
    case MessageItem::Uncollar:
      UncollarMessage(message, result, screen);
      break;
  }
}

void SignMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                 uint16_t choice) {
  OnScreen(MessageItem::Sign, s, badSignature, result, choice);
}
void ClearSignMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                      uint16_t choice) {
  OnScreen(MessageItem::ClearSign, s, badSignature, result, choice);
}
void ClearSignAndCollarMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                               uint16_t choice) {
  OnScreen(MessageItem::ClearSignAndCollar, s, badSignature, result, choice);
}
void CheckMessageSignature(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                           uint16_t choice) {
  OnScreen(MessageItem::CheckSignature, s, badSignature, result, choice);
}
void DecryptMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                    uint16_t choice) {
  OnScreen(MessageItem::Decrypt, s, badSignature, result, choice);
}
void CollarMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                   uint16_t choice) {
  OnScreen(MessageItem::Collar, s, badSignature, result, choice);
}
void UncollarMessage(Services& s, const BadSignatureSearch& badSignature, int16_t& result,
                     uint16_t choice) {
  OnScreen(MessageItem::Uncollar, s, badSignature, result, choice);
}

}  // namespace wx
