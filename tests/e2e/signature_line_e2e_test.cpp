// The signature's line in the real program in a real terminal, on a copy of the demo with
// wendax-pgp on gpg1: the menu is there before the check is done, the line comes after
// it, the viewer's top edge carries the same words, Check signature says the same; a bad
// signature and SIGNATURESTATUS=NO; a PGP program that is not wendax-pgp gets no check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "e2e/demo_in_tmux.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::ReadFile;

constexpr char GoodLine[] = "\u25A0 Good signature: Sysop Joe <joe@fido.e\u2502";

class SignatureLineInTmux : public test::DemoInTmux {
 protected:
  // PGPPATH's pgp becomes a script that runs wendax-pgp, after `delay` seconds when it
  // is given a file to check (the question whether it checks is answered at once).
  void SlowPgp(const std::string& delay) {
    const std::string pgp = demo_.Dir() + "/pgp/pgp";
    ::unlink(pgp.c_str());
    std::ofstream(pgp) << "#!/bin/sh\n[ \"$1\" = --signature-status ] && [ $# -gt 1 ] && "
                          "sleep "
                       << delay << "\nexec " << WX_WENDAX_PGP << " \"$@\"\n";
    ::chmod(pgp.c_str(), 0755);
  }
  // Any of the line's words on the screen.
  bool SignatureLineShown() {
    return RowOf("\u25A0 Good") >= 0 || RowOf("\u25A0 BAD") >= 0 || RowOf("\u25A0 Sig") >= 0;
  }
  int RowOf(const std::string& text) {
    const std::vector<std::string> rows = tmux_->CaptureLines();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(SignatureLineInTmux, TheLineComesAfterTheMenu) {
  SlowPgp("2");
  Start("SIGNED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  EXPECT_EQ(RowOf("Good signature"), -1) << tmux_->Capture();
  // The menu works while the check runs.
  tmux_->SendKeys({"Down"});
  ASSERT_TRUE(tmux_->WaitForText(GoodLine, 15000)) << tmux_->Capture();
  // Its own row, below the start-up lines, left of the menu.
  EXPECT_EQ(RowOf(GoodLine), RowOf("\u25A0 Addressee: ") + 1) << tmux_->Capture();
  // The viewer: the words right of the title in the top edge; its bottom row as always.
  tmux_->SendText("m");
  ASSERT_TRUE(tmux_->WaitForText("Alt A\u00B7Add key")) << tmux_->Capture();
  std::vector<std::string> rows = tmux_->CaptureLines();
  EXPECT_NE(rows[0].find("SIGNED.MSG\u2500 Good signature: Sys"), std::string::npos) << rows[0];
  tmux_->SendKeys({"Escape"});
  // Check signature says the same.
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  tmux_->SendText("h");
  ASSERT_TRUE(tmux_->WaitForText("Press any key", 30000)) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find("Good signature from user \"Sysop Joe <joe@fido.example>\""),
            std::string::npos)
      << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForText(GoodLine)) << tmux_->Capture();
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

TEST_F(SignatureLineInTmux, ABadSignatureAndTheSettingThatTurnsItOff) {
  const std::string message = demo_.Dir() + "/SIGNED.MSG";
  std::string text = ReadFile(message);
  const size_t at = text.find("Hello");
  ASSERT_NE(at, std::string::npos);
  text[at] = 'J';
  std::ofstream(message, std::ios::binary) << text;
  Start("SIGNED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("\u25A0 BAD signature", 15000)) << tmux_->Capture();
  tmux_->SendText("q");
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0"));

  std::ofstream(demo_.Dir() + "/WENDAX.CFG", std::ios::app) << "SIGNATURESTATUS=NO\r\n";
  Start("SIGNED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  usleep(1500000);
  EXPECT_FALSE(SignatureLineShown()) << tmux_->Capture();
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

TEST_F(SignatureLineInTmux, AnotherPgpProgramGetsNoCheck) {
  // A PGP that answers nothing of the sort, and notes every run.
  const std::string pgp = demo_.Dir() + "/pgp/pgp";
  const std::string log = demo_.Dir() + "/runs.log";
  ::unlink(pgp.c_str());
  std::ofstream(pgp) << "#!/bin/sh\necho \"$@\" >> " << log << "\necho Pretty Good Privacy\n";
  ::chmod(pgp.c_str(), 0755);
  Start("SIGNED.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  usleep(1500000);
  EXPECT_FALSE(SignatureLineShown()) << tmux_->Capture();
  EXPECT_EQ(ReadFile(log), "--signature-status\n");
  tmux_->SendText("q");
  EXPECT_TRUE(tmux_->WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
