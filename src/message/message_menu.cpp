#include "message/message_menu.h"

#include "message/message_operations.h"
#include "pgprun/screen_operation_ui.h"

namespace wx {

namespace {

void OnScreen(MessageItem item, Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  ScreenOperationUi screen(ui, ops.env.PgpProgram());
  RunMessageItem(item, screen, ops, result, choice);
}

}  // namespace

void RunMessageItem(MessageItem item, OperationUi& screen, MessageOps& ops, int16_t& result,
                    uint16_t choice) {
  // PGP runs in the current directory: the WorkFile and its output are named as it sees them.
  const OperationContext ctx{"", ops.env.myName, ops.settings, ops.badSignature};
  const std::string& message = ops.env.messageFile;
  switch (item) {
    case MessageItem::Sign:
      Sign(message, result, choice, ctx, screen);
      break;
    case MessageItem::ClearSign:
      ClearSign(message, result, choice, ctx, screen);
      break;
    case MessageItem::ClearSignAndCollar:
      ClearSignAndCollar(message, result, choice, ctx, screen);
      break;
    case MessageItem::CheckSignature:
      CheckSignature(message, result, ctx, screen);
      break;
    case MessageItem::Decrypt:
      Decrypt(message, result, ctx, screen);
      result = 0;  // Decrypt has told the user everything itself
      break;
    case MessageItem::Collar:
      CollarMessage(message, result, screen);
      break;
    case MessageItem::Uncollar:
      UncollarMessage(message, result, screen);
      break;
  }
}

void SignMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::Sign, ui, ops, result, choice);
}
void ClearSignMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::ClearSign, ui, ops, result, choice);
}
void ClearSignAndCollarMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::ClearSignAndCollar, ui, ops, result, choice);
}
void CheckMessageSignature(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::CheckSignature, ui, ops, result, choice);
}
void DecryptMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::Decrypt, ui, ops, result, choice);
}
void CollarMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::Collar, ui, ops, result, choice);
}
void UncollarMessage(Ui& ui, MessageOps& ops, int16_t& result, uint16_t choice) {
  OnScreen(MessageItem::Uncollar, ui, ops, result, choice);
}

}  // namespace wx
