// Screen tests of the message viewer: a message file in the scratch directory beside the
// keyring, the editor's context on the browser fixture's key list and environment, and
// readers for the text rows as the viewer draws them.
#pragma once

#include <string>
#include <vector>

#include "editor/edit_file.h"
#include "keyring/browser_fixture.h"
#include "message/collar.h"
#include "testutil/temp_dir.h"

namespace wx::test {

class EditorFixture : public BrowserFixture {
 protected:
  EditorFixture() {
    ctx.IsSignedFile = [](const std::string& f) { return IsSignedMessage(f); };
    env.MyName = "nobody here";
  }

  void WriteMessage(const std::vector<std::string>& lines) {
    testutil::WriteBytes(message, testutil::DosText(lines));
  }
  std::string Message() const { return testutil::ReadBytes(message); }

  void Edit(uint16_t startLine = 1, const std::string& file = {}) {
    EditFile(ctx, EditRequest::FullScreen(file.empty() ? message : file, startLine, colors, "MSG"));
  }
  // Runs the editor until the script runs out, so that the screen shows it waiting.
  void EditAndLook(uint16_t startLine = 1) {
    StopWaiting([&] { Edit(startLine); });
  }
  // Keys, then leaving with Esc and answering the save question with answer.
  void EditThenLeave(const std::vector<InputEvent>& keys, char answer) {
    std::vector<InputEvent> all = keys;
    all.push_back(K(key::Esc));
    all.push_back(Ch(answer));
    Play(all);
    Edit();
  }
  // Text row k (from 1) of the viewer: screen row k + 1, columns 1 to 79.
  std::string TextRow(int k) const { return Shown(k + 1, 1, 79); }
  static std::string Padded(std::string s) {
    s.resize(79, ' ');
    return s;
  }
  std::string Counter() const { return Shown(25, 70, 76); }
  // The keys on the bottom frame line, columns 3 to 67, the hot letters' dots included.
  static constexpr const char* StatusKeys =
      "Alt A\xFA"
      "Add key F\xFA"
      "Fprint  Line: A\xFA"
      "Add E\xFA"
      "Edit Ins\xFA"
      "Insert Del\xFA"
      "Delete ";

  std::string message = dir.File("TEST.MSG");
  EditorContext ctx{ui, settings, env, keyring, {}, {}, {}, {}};
};

}  // namespace wx::test
