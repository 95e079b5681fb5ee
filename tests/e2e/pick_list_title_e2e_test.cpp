// A search typed into a pick list whose title is long (a keyring in a deep directory):
// the search text stands whole at the top-left of the frame, the title is cut to the
// room left after it, and once the search is cleared the title is back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/demo_in_tmux.h"
#include "e2e/e2e_helpers.h"

namespace wx {
namespace {

// The screen row that holds text, or "".
std::string RowWith(test::TmuxSession& tmux, const std::string& text) {
  for (const std::string& line : tmux.CaptureLines())
    if (line.find(text) != std::string::npos) return line;
  return "";
}

class PickListTitleInTmux : public test::DemoInTmux {};

TEST_F(PickListTitleInTmux, ASeventyCharacterTitleIsCutForTheSearchAndComesBack) {
  // PubRing names a copy of the keyring deep enough for a title of 70 characters.
  const std::string head = "Choose recipient(s) [", tail = "/pubring.pgp]";
  const int name = 70 - static_cast<int>(head.size() + demo_.Dir().size() + 1 + tail.size());
  if (name < 1) GTEST_SKIP() << "the temporary directory's name is too long for the title";
  const std::string dir = demo_.Dir() + "/" + std::string(static_cast<size_t>(name), 'k');
  std::filesystem::create_directory(dir);
  std::filesystem::copy_file(demo_.Dir() + "/pgp/pubring.pgp", dir + "/pubring.pgp");
  std::ofstream(demo_.Dir() + "/pgp/config.txt", std::ios::app)
      << "PubRing = " << dir << "/pubring.pgp\n";
  const std::string title = head + dir + tail;
  ASSERT_EQ(title.size(), 70u);
  const std::string shown = title.substr(0, 63);  // the longest title a window shows

  Start("NETMAIL.MSG FORCEMENU");
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  tmux_->SendText("e");
  ASSERT_TRUE(tmux_->WaitForText("Keys]")) << tmux_->Capture();
  // The window has grown to its size (EXPLODEWINDOWS) and drawn its counter.
  std::string before = RowWith(*tmux_, shown);
  for (int i = 0; i < 100; ++i) {
    usleep(100000);
    const std::string now = RowWith(*tmux_, shown);
    if (now == before) break;
    before = now;
  }
  const size_t corner = before.find("\u250C\u2500");  // ┌─
  ASSERT_NE(corner, std::string::npos) << before;
  const size_t titleEnd = before.find(shown) + shown.size();

  for (const char* clear : {"BSpace", "."}) {
    SCOPED_TRACE(clear);
    tmux_->SendText("sysopjoexx");
    ASSERT_TRUE(tmux_->WaitForText("SYSOPJOEXX")) << tmux_->Capture();
    const std::string during = RowWith(*tmux_, "SYSOPJOEXX");
    // The frame's corner and one line, the search whole, one line, the title cut.
    EXPECT_EQ(during.substr(corner, std::string("\u250C\u2500SYSOPJOEXX\u2500").size()),
              "\u250C\u2500SYSOPJOEXX\u2500")
        << during;
    const std::string cutTitle = during.substr(corner + std::string("\u250C\u2500SYSOPJOEXX\u2500").size());
    EXPECT_EQ(cutTitle.rfind(head, 0), 0u) << during;
    // It ends where the whole title ended, with the mark of a cut.
    const std::string ellipsis = "\u2026";  // …
    const size_t cutEnd = during.find(ellipsis);
    ASSERT_NE(cutEnd, std::string::npos) << during;
    EXPECT_EQ(during.substr(cutEnd + ellipsis.size()), before.substr(titleEnd)) << during;
    if (std::string(clear) == ".") {
      tmux_->SendText(".");
    } else {
      for (int i = 0; i < 10; ++i) tmux_->SendKeys({"BSpace"});
    }
    for (int i = 0; i < 100 && RowWith(*tmux_, shown) != before; ++i) usleep(50000);
    EXPECT_EQ(RowWith(*tmux_, shown), before);
  }
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(tmux_->WaitForText("EXIT=0")) << tmux_->Capture();
}

}  // namespace
}  // namespace wx
