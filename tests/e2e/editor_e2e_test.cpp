// The message viewer and online help in the real program on a copy of the demo: "View
// message" without a view command, Alt-F inserting a demo key's fingerprint, the save,
// and F1 on a main menu item opening WENDAX.DOC at its topic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/cp437.h"
#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"
#include "keyring/fingerprint.h"
#include "keyring/keyring_reader.h"

namespace wx {
namespace {

using test::ReadFile;

bool WaitForMenu(test::TmuxSession& tmux) {
  for (int i = 0; i < 200; ++i) {
    const std::string s = tmux.Capture();
    if (s.find("Wendax Menu") != std::string::npos && s.find("save (y/N)") == std::string::npos)
      return true;
    usleep(50000);
  }
  return false;
}

TEST(EditorInTmux, ViewMessageAddFingerprintSaveAndHelp) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  const std::string message = demo.Dir() + "/NETMAIL.MSG";
  const std::string ring = demo.Dir() + "/pgp/pubring.pgp";

  // The fingerprint of the demo keyring's first key, as the program computes it.
  KeyList list;
  uint16_t count = ReadKeyring(ring, list, "2.6.3");
  ASSERT_GT(count, 0);
  ComputeFingerprint(ring, list[1]);
  const std::string fingerprint = list[1].Fingerprint;
  ClearKeyList(list, count);
  ASSERT_FALSE(fingerprint.empty());

  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu", 10000)) << tmux.Capture();

  tmux.SendText("m");
  ASSERT_TRUE(tmux.WaitForText("Fprint  Line:")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("NETMAIL.MSG")) << tmux.Capture();
  tmux.SendKeys({"M-f"});
  ASSERT_TRUE(tmux.WaitForText("Fingerprint to add [")) << tmux.Capture();
  tmux.SendKeys({"Home"});
  usleep(200000);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(" Fingerprint:" + fingerprint.substr(0, 20))) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Message was changed, save (y/N)")) << tmux.Capture();
  tmux.SendText("y");
  ASSERT_TRUE(WaitForMenu(tmux)) << tmux.Capture();
  const std::string saved = ReadFile(message);
  // Inserted at the bar, which starts on line 1.
  EXPECT_EQ(saved.rfind(" Fingerprint:" + fingerprint + "\r\n", 0), 0u) << saved;

  // F1 on "Sign message": the document at its heading, the bar on it.
  tmux.SendKeys({"Down"});
  usleep(200000);
  tmux.SendKeys({"F1"});
  ASSERT_TRUE(tmux.WaitForText("Online Help")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitForText("Next topic")) << tmux.Capture();  // the window is open
  const test::VtermSnapshot cells = tmux.CaptureCells();
  int barRow = 0;
  for (int y = 2; y <= 24 && !barRow; ++y) {
    std::string row;
    for (int x = 1; x <= 12; ++x) row.push_back(static_cast<char>(Cp437Shown(cells.screen.At(x, y).Ch)));
    if (row == "Sign message") barRow = y;
  }
  ASSERT_GT(barRow, 0) << tmux.Capture();
  EXPECT_EQ(cells.screen.At(1, barRow).Attr, 0x70) << tmux.Capture();
  // The help only reads: Ins and Del change nothing, so leaving asks nothing.
  tmux.SendKeys({"IC", "DC"});
  usleep(200000);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForMenu(tmux)) << tmux.Capture();
  tmux.SendText("q");
  EXPECT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
}

}  // namespace
}  // namespace wx
