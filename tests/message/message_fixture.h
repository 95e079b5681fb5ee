// What the message tests share: the lines of a message, the kludge mark, and the real
// screen's OperationUi noting what it showed, so that a test reads the boxes, the screen
// each box waited on and the screen at each key wait.
#pragma once

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "doubles/test_terminal.h"
#include "pgprun/screen_operation_ui.h"

namespace wx::test {

using Lines = std::vector<std::string>;

inline const std::string Kludge = "\x01";  // the start of a kludge line ("\x01MSGID: ...")

class RecordingScreen : public ScreenOperationUi {
 public:
  // With term, the screen each box waited on is noted too (the last frame presented).
  RecordingScreen(Ui& ui, const std::string& pgp, const TestTerminal* term = nullptr)
      : ScreenOperationUi(ui, pgp), ui_(ui), term_(term) {}
  void MessageBox(const std::string& text) override {
    boxes.push_back(text);
    ScreenOperationUi::MessageBox(text);
    if (!term_) return;
    std::string shown;
    for (const Cell& c : term_->Presented().Cells) shown.push_back(static_cast<char>(Cp437Shown(c.Ch)));
    boxScreens.push_back(shown);
  }
  void WaitAnyKey() override {
    waits.push_back(ui_.Con.ScreenText());
    ScreenOperationUi::WaitAnyKey();
  }
  Lines boxes, boxScreens, waits;

 private:
  Ui& ui_;
  const TestTerminal* term_;
};

}  // namespace wx::test
