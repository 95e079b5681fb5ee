/*
 * Draws the two F1 boxes of the text viewer, one with the editing keys and one for read-only help;
 * both hand a fixed list of rows to ShowKeyHelpBox and keep no state.
 */
#include "editor/editor_help.h"

#include "ui/key_help_box.h"

namespace wx {

void ShowEditorHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  // The corners span rows 6 to 15, ten in all, for eight command rows and the frame's top and
  // bottom, so one more command needs a larger box.
  ShowKeyHelpBox(ui, 20, 6, 60, 15, titleAttr, frameAttr, textAttr,
                 {
                     " Esc,Q  To main menu",
                     " Alt-A  Add Public key",
                     " Alt-E  Edit file with external editor",
                     " Alt-F  Add Fingerprint of public key",
                     " A      Add line to end of message",
                     " E      Edit current line",
                     " Ins    Insert a new line",
                     " Del    Delete current line",
                 });
}

void ShowHelpViewerHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ShowKeyHelpBox(ui, 20, 6, 60, 15, titleAttr, frameAttr, textAttr,
                 {
                     " Esc,Q    Leave the help",
                     " / or S   Search for a text",
                     " N        Search again",
                     " Tab      Next topic",
                     " Sh-Tab   Previous topic",
                     " PgUp     Page up",
                     " PgDn     Page down",
                     " Home,End First line, last line",
                 });
}

}  // namespace wx
