// The message viewer and editor: a text file line by line in a full-screen window, FidoNet
// lines in their colours, a bar on the current line, editing line by line, public key
// blocks and fingerprints from the public keyring, and the external editor. The main
// menu opens it on the message; online help opens it on the help document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keyring/keyring_state.h"
#include "platform/text_codec.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/colors.h"
#include "ui/ui.h"

namespace wx {

// What the editor works with: the screen, the settings (EDITOR, KEYCOMMENT, PGPVERSION),
// PGP's environment (PUBRING, MyName, and env.workDir, where tmpkeys.asc is written), the
// run's key list and tags, and two services of the message layer that the caller hands in.
struct EditorContext {
  wx::Ui& Ui;  // qualified: the members take their types' names
  const wx::Settings& Settings;
  PgpEnvironment& Env;
  KeyringState& Keyring;
  // Runs EDITOR on the file and everything that follows every run of the editor (the
  // [PGPKEY] macro). Called only when EDITOR is set.
  std::function<void(const std::string& file)> RunExternalEditor;
  // Whether the file as stored is clear-signed or collared: Alt-A refuses such a file.
  std::function<bool(const std::string& file)> IsSignedFile;
  // The message's signature in a few words for the frame's top edge (at most room
  // characters; empty while there are none), and where the editor hands the redraw that
  // runs when they come (null when it closes). Both empty: no words.
  std::function<std::u32string(size_t room)> SignatureWords;
  std::function<void(std::function<void()>)> OnSignatureWords;
};

struct EditRequest {
  std::string FileName;
  uint16_t PageLines = 23;
  uint16_t StartLine = 1;
  uint8_t Bar = 0, Border = 0, Title = 0, Normal = 0, Highlight = 0;
  int X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;
  std::string WindowTitle;
  // Online help: only the keys that move through the text (and its search and topic
  // keys) work; nothing can change the lines, and the file is never written.
  bool ReadOnly = false;
  // The character set the text is shown and edited in; nullptr: the file's own (its CHRS
  // kludge, else DEFAULTCHRS).
  const TextCodec* Codec = nullptr;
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
