#include "message/message_menu.h"

#include "message/message_operations.h"
#include "pgprun/screen_operation_ui.h"

namespace wx {

namespace {

OperationResult OnScreen(MessageItem item, Ui& ui, const Settings& settings,
                         const PgpEnvironment& env, const BadSignatureSearch& badSignature,
                         uint16_t choice) {
  ScreenOperationUi screen(ui, env.PgpProgram());
  return RunMessageItem(item, screen, env, settings, badSignature, choice);
}

}  // namespace

OperationResult RunMessageItem(MessageItem item, OperationUi& screen, const PgpEnvironment& env,
                               const Settings& settings, const BadSignatureSearch& badSignature,
                               uint16_t choice) {
  const std::string& message = env.MessageFile;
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
  return OperationResult::Ok();
}

OperationResult SignMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                            const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::Sign, ui, settings, env, badSignature, choice);
}
OperationResult ClearSignMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                 const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::ClearSign, ui, settings, env, badSignature, choice);
}
OperationResult ClearSignAndCollarMessage(Ui& ui, const Settings& settings,
                                          const PgpEnvironment& env,
                                          const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::ClearSignAndCollar, ui, settings, env, badSignature, choice);
}
OperationResult CheckMessageSignature(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                      const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::CheckSignature, ui, settings, env, badSignature, choice);
}
OperationResult DecryptMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                               const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::Decrypt, ui, settings, env, badSignature, choice);
}
OperationResult CollarMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                              const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::Collar, ui, settings, env, badSignature, choice);
}
OperationResult UncollarMessage(Ui& ui, const Settings& settings, const PgpEnvironment& env,
                                const BadSignatureSearch& badSignature, uint16_t choice) {
  return OnScreen(MessageItem::Uncollar, ui, settings, env, badSignature, choice);
}

}  // namespace wx
