// The message viewer and editor: a text file line by line in a full-screen window, FidoNet
// lines in their colours, a bar on the current line, editing line by line, public key
// blocks and fingerprints from the public keyring, and the external editor. The main
// menu opens it on the message; online help opens it on the help document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keyring/keyring_state.h"
#include "ui/colors.h"
#include "ui/services.h"

namespace wx {

// What the editor works with: the run's services (EDITOR, KEYCOMMENT, PGPVERSION; PUBRING,
// MyName, and env.workDir, where tmpkeys.asc is written), the run's key list and tags, and
// two services of the message layer that the caller hands in.
struct EditorContext {
  Services& s;
  KeyringState& keyring;
  // Runs EDITOR on the file and everything that follows every run of the editor (the
  // [PGPKEY] macro). Called only when EDITOR is set.
  std::function<void(const std::string& file)> runExternalEditor;
  // Whether the file as stored is clear-signed or collared: Alt-A refuses such a file.
  std::function<bool(const std::string& file)> isSignedFile;
};

struct EditRequest {
  std::string fileName;
  uint16_t pageLines = 23;
  uint16_t startLine = 1;
  uint8_t bar = 0, border = 0, title = 0, normal = 0, highlight = 0;
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  std::string windowTitle;
  // Online help: only the keys that move through the text (and its search and topic
  // keys) work; nothing can change the lines, and the file is never written.
  bool ReadOnly = false;
  // The request of the main menu and of online help: 23 lines a page, the configured
  // colours, the whole screen.
  static EditRequest FullScreen(const std::string& file, uint16_t startLine, const ColorSet& c,
                                const std::string& windowTitle);
};

// Shows the file until Q, Esc, Enter or the right button; after a change asks "Message
// was changed, save (y/~N~)" and on Y replaces the file. A read-only request instead
// takes "/" (or S) to search for a text, N to search again, Tab and Shift-Tab to go to
// the next and the previous topic heading, and F1 for a box of these keys. A file that cannot be read, or
// cannot be saved, is named in a message box and stays as it was.
void EditFile(EditorContext& ctx, const EditRequest& request);

}  // namespace wx
