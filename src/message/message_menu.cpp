#include "message/message_menu.h"

#include "message/message_operations.h"
#include "pgprun/screen_operation_ui.h"

namespace wx {

namespace {

OperationResult OnScreen(MessageItem item, Services& s, const BadSignatureSearch& badSignature,
                         uint16_t choice) {
  ScreenOperationUi screen(s.Ui, s.Env.PgpProgram());
  return RunMessageItem(item, screen, s, badSignature, choice);
}

}  // namespace

OperationResult RunMessageItem(MessageItem item, OperationUi& screen, const Services& s,
                               const BadSignatureSearch& badSignature, uint16_t choice) {
  const PgpEnvironment& env = s.Env;
  const Settings& config = s.Settings;
  const std::string& message = env.MessageFile;
  switch (item) {
    case MessageItem::Sign:
      return Sign(message, choice, env, config, screen);
    case MessageItem::ClearSign:
      return ClearSign(message, choice, env, config, screen);
    case MessageItem::ClearSignAndCollar:
      return ClearSignAndCollar(message, choice, env, config, screen);
    case MessageItem::CheckSignature:
      return CheckSignature(message, env, config, screen);
    case MessageItem::Decrypt:
      Decrypt(message, env, config, badSignature, screen);
      return OperationResult::Ok();  // Decrypt has told the user everything itself
    case MessageItem::Collar:
      return CollarMessage(message, screen);
    case MessageItem::Uncollar:
      return UncollarMessage(message, screen);
  }
  return OperationResult::Ok();
}

OperationResult SignMessage(Services& s, const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::Sign, s, badSignature, choice);
}
OperationResult ClearSignMessage(Services& s, const BadSignatureSearch& badSignature,
                                 uint16_t choice) {
  return OnScreen(MessageItem::ClearSign, s, badSignature, choice);
}
OperationResult ClearSignAndCollarMessage(Services& s, const BadSignatureSearch& badSignature,
                                          uint16_t choice) {
  return OnScreen(MessageItem::ClearSignAndCollar, s, badSignature, choice);
}
OperationResult CheckMessageSignature(Services& s, const BadSignatureSearch& badSignature,
                                      uint16_t choice) {
  return OnScreen(MessageItem::CheckSignature, s, badSignature, choice);
}
OperationResult DecryptMessage(Services& s, const BadSignatureSearch& badSignature,
                               uint16_t choice) {
  return OnScreen(MessageItem::Decrypt, s, badSignature, choice);
}
OperationResult CollarMessage(Services& s, const BadSignatureSearch& badSignature,
                              uint16_t choice) {
  return OnScreen(MessageItem::Collar, s, badSignature, choice);
}
OperationResult UncollarMessage(Services& s, const BadSignatureSearch& badSignature,
                                uint16_t choice) {
  return OnScreen(MessageItem::Uncollar, s, badSignature, choice);
}

}  // namespace wx
