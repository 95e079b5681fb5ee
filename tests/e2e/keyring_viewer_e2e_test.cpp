// The keyring viewer in the real program on the demo keyring: opened from the main menu,
// sorted, a key's details read off the screen and held against gpg1, the key extracted
// with Alt-E, and the key.asc imported by gpg1 into an empty keyring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/cp437.h"
#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::After;
using test::Shell;

// Polls the screen's cells until pred holds; false after about two seconds.
template <typename P>
bool WaitForCells(test::TmuxSession& tmux, P pred) {
  for (int i = 0; i < 100; ++i) {
    if (pred(tmux.CaptureCells().screen)) return true;
    usleep(20000);
  }
  return false;
}

TEST(KeyringViewerInTmux, ViewSortDetailsExtractAndImport) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));

  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("F1\u00B7Help")) << tmux.Capture();
  std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("pubring.pgp]"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Type Size KeyId    Date       User ID"), std::string::npos);

  // Alt-S: sorted by size, the Size label highlighted, sizes ascending down the rows.
  tmux.SendKeys({"M-s"});
  ASSERT_TRUE(WaitForCells(tmux, [](const ScreenBuffer& s) { return s.At(8, 5).Attr == 0x1B; }));
  const ScreenBuffer cells = tmux.CaptureCells().screen;
  int rows = 0, last = 0;
  for (int y = 6; y <= 23 && Cp437Shown(cells.At(3, y).Ch) != ' '; ++y, ++rows) {
    std::string bits;
    for (int x = 6; x <= 11; ++x) bits += static_cast<char>(Cp437Shown(cells.At(x, y).Ch));
    const int b = std::stoi(bits);
    EXPECT_GE(b, last) << "row " << y;
    last = b;
  }
  EXPECT_GE(rows, 2);

  // Enter: the details of the first key; its fingerprint as gpg1 computes it.
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Fingerprint:"));
  screen = tmux.Capture();
  const std::string keyId = After(screen, " KeyID:       ").substr(0, 8);
  std::string shown;
  for (char c : After(screen, " Fingerprint:").substr(0, 49))
    if (c != ' ') shown += c;
  ASSERT_EQ(keyId.size(), 8u) << screen;
  ASSERT_EQ(shown.size(), 32u) << screen;
  const std::string gpg = "gpg1 --homedir '" + demo.Dir() + "/gnupg-check' --batch --no-options ";
  Shell("mkdir -m 700 -p '" + demo.Dir() + "/gnupg-check'");
  const std::string listing = Shell(
      gpg + "--no-default-keyring --keyring '" + demo.Dir() +
      "/pgp/pubring.pgp' --with-colons --fixed-list-mode --fingerprint --list-keys 2>/dev/null");
  std::string want, line, current;
  std::istringstream in(listing);
  while (std::getline(in, line)) {
    if (line.starts_with("pub:")) current = line;
    if (line.starts_with("fpr:") && current.find(keyId + ":") != std::string::npos)
      want = line.substr(line.find(":::::::::") + 9, 32);
  }
  EXPECT_EQ(shown, want) << listing;

  // Esc closes the details, not the viewer; Alt-E extracts the key under the bar.
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForCells(tmux, [](const ScreenBuffer& s) {
    std::string row;
    for (int x = 1; x <= 80; ++x) row += static_cast<char>(Cp437Shown(s.At(x, 10).Ch));
    return row.find("Key info") == std::string::npos;
  }));
  tmux.SendKeys({"M-e"});
  ASSERT_TRUE(tmux.WaitForText("to key.asc"));
  EXPECT_NE(tmux.Capture().find("Extracted key \""), std::string::npos);
  tmux.SendKeys({"Enter"});
  // The notice empties the keyboard when it closes: Esc goes only once it is gone.
  for (int i = 0; i < 200 && tmux.Capture().find("to key.asc") != std::string::npos; ++i)
    usleep(25000);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"q"});
  ASSERT_TRUE(tmux.WaitForText("EXIT=0"));

  // key.asc in the current directory imports into an empty keyring.
  int status = -1;
  const std::string empty = "--no-default-keyring --keyring '" + demo.Dir() + "/empty.gpg' ";
  Shell(gpg + empty + "--allow-weak-digest-algos --import '" + demo.Dir() + "/key.asc' 2>&1",
        &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(Shell(gpg + empty + "--with-colons --list-keys 2>/dev/null").find(keyId + ":"),
            std::string::npos);
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The list scrolled a row and a page at a time in tmux shows what a full repaint shows:
// tmux carried out the margins and the line deletions and insertions as the renderer
// meant them.
TEST(KeyringViewerInTmux, AScrolledListLooksAsRepainted) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  std::string keys;
  for (int i = 1; i <= 45; ++i)
    keys += " --key 512:'Key " + std::to_string(i) + " " +
            std::string(static_cast<size_t>(i % 13), 'x') + " <k" + std::to_string(i * 37) +
            "@example.org>'";
  ASSERT_EQ(std::system(("python3 " + std::string(WX_SOURCE_DIR) + "/tools/keygen/make_keyring.py" +
                         keys + " --pubring " + demo.Dir() + "/pgp/pubring.pgp")
                            .c_str()),
            0);
  test::TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"));
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  tmux.SendKeys({"v"});
  ASSERT_TRUE(tmux.WaitForText("F1\u00B7Help"));
  auto settled = [&] {
    test::VtermSnapshot before = tmux.CaptureCells();
    for (int i = 0; i < 100; ++i) {
      usleep(50000);
      test::VtermSnapshot now = tmux.CaptureCells();
      if (test::DescribeDifference(before.screen, now.screen).empty()) return now;
      before = now;
    }
    return before;
  };
  for (const char* step : {"Down", "Up", "PPage", "NPage"}) {
    const int times = std::string(step) == "Down" ? 24 : std::string(step) == "Up" ? 20 : 1;
    for (int i = 0; i < times; ++i) tmux.SendKeys({step});
    const test::VtermSnapshot scrolled = settled();
    tmux.Resize(81, 25);  // a resize makes the program paint everything anew
    settled();
    tmux.Resize(80, 25);
    const test::VtermSnapshot repainted = settled();
    EXPECT_EQ(test::DescribeDifference(repainted.screen, scrolled.screen), "") << step;
  }
}

}  // namespace
}  // namespace wx
