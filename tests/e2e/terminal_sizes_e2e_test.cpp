// The real program in tmux windows of 80 x 24, 80 x 25 and 132 x 43: the same screens in
// the same places of the 80 x 25 frame (at 80 x 24 without its title row, on a larger
// terminal centred with nothing beside it), mouse clicks on the items they point at, a
// PGP run on the rows shown, and the notice of a terminal smaller than 80 x 24.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/demo_environment.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

using test::TmuxSession;

struct Size {
  const char* name;
  int cols, rows;
  int dx, dy;    // where the frame's cell (1, 1) is, less one
  int firstRow;  // the frame's first row shown
};

void PrintTo(const Size& s, std::ostream* os) {
  *os << s.name;
}

// A captured line as code points, so that columns count cells.
std::u32string Cells(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

struct Where {
  int col = 0, row = 0;  // in the frame, 1-based; 0 when not shown
  bool operator==(const Where&) const = default;
};

void PrintTo(const Where& w, std::ostream* os) {
  *os << "column " << w.col << ", row " << w.row;
}

class TerminalSizes : public testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(demo_.Ok());
    const Size& s = GetParam();
    tmux_ = std::make_unique<TmuxSession>(demo_.Command("SIGNED.MSG FORCEMENU"), s.cols, s.rows);
    ASSERT_TRUE(tmux_->WaitForText("Wendax Menu")) << tmux_->Capture();
  }
  // Where `text` (ASCII) first is, in the frame's cells.
  Where Find(const std::string& text) {
    const std::u32string want(text.begin(), text.end());
    const auto lines = tmux_->CaptureLines();
    for (size_t r = 0; r < lines.size(); ++r) {
      const size_t at = Cells(lines[r]).find(want);
      if (at != std::u32string::npos)
        return {static_cast<int>(at) + 1 - GetParam().dx, static_cast<int>(r) + 1 - GetParam().dy};
    }
    return {};
  }
  // Cells of the terminal outside the frame that are not blank.
  int MarkedOutside() {
    const Size& s = GetParam();
    const auto lines = tmux_->CaptureLines();
    int marked = 0;
    for (size_t r = 0; r < lines.size(); ++r) {
      const std::u32string row = Cells(lines[r]);
      const int frameRow = static_cast<int>(r) + 1 - s.dy;
      for (size_t c = 0; c < row.size(); ++c) {
        const int frameCol = static_cast<int>(c) + 1 - s.dx;
        const bool inside =
            frameRow >= s.firstRow && frameRow <= 25 && frameCol >= 1 && frameCol <= 80;
        if (!inside && row[c] != U' ') ++marked;
      }
    }
    return marked;
  }
  // A left click (or right with button 2) on a frame cell, as the terminal reports it.
  void Click(int col, int row, int button = 0) {
    const std::string at = std::to_string(button) + ";" + std::to_string(col + GetParam().dx) +
                           ";" + std::to_string(row + GetParam().dy);
    tmux_->SendBytes("\x1b[<" + at + "M\x1b[<" + at + "m");
  }
  bool WaitFor(const std::string& text) { return tmux_->WaitForText(text, 10000); }

  test::DemoEnvironment demo_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_P(TerminalSizes, MenuKeyringViewerMessageViewerAndAPgpRunInTheirPlaces) {
  const Size& s = GetParam();
  // The main menu: its frame title, its first and last items; the title row only where
  // the terminal has room for it.
  EXPECT_EQ(Find("Wendax Menu"), (Where{50, 5}));
  EXPECT_EQ(Find("Edit message"), (Where{42, 6}));
  EXPECT_EQ(Find("Quit "), (Where{42, 23}));
  EXPECT_EQ(Find("PGP front-end for FidoNet mail") == Where{}, s.firstRow > 1) << tmux_->Capture();
  EXPECT_EQ(MarkedOutside(), 0) << tmux_->Capture();

  // The keyring viewer.
  tmux_->SendKeys({"v"});
  ASSERT_TRUE(WaitFor("F1\u00B7Help")) << tmux_->Capture();
  EXPECT_EQ(Find(" Type Size KeyId    Date       User ID"), (Where{2, 5})) << tmux_->Capture();
  EXPECT_EQ(MarkedOutside(), 0) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Wendax Menu"));

  // The message viewer.
  tmux_->SendKeys({"m"});
  ASSERT_TRUE(WaitFor("-----BEGIN PGP SIGNED MESSAGE-----")) << tmux_->Capture();
  const Where line = Find("-----BEGIN PGP SIGNED MESSAGE-----");
  EXPECT_GE(line.row, s.firstRow);
  EXPECT_EQ(MarkedOutside(), 0) << tmux_->Capture();
  tmux_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Wendax Menu"));

  // A PGP run: wendax-pgp's screen on the rows shown, its lines where it wrote them.
  tmux_->SendKeys({"h"});
  ASSERT_TRUE(WaitFor("Press any key")) << tmux_->Capture();
  ASSERT_TRUE(WaitFor("Good signature from user")) << tmux_->Capture();
  EXPECT_GE(Find("Good signature from user").row, s.firstRow);
  EXPECT_GE(Find("Executing: ").row, s.firstRow) << tmux_->Capture();
  EXPECT_EQ(MarkedOutside(), 0) << tmux_->Capture();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitFor("Wendax Menu"));
  tmux_->SendKeys({"q"});
  EXPECT_TRUE(WaitFor("EXIT=0"));
}

TEST_P(TerminalSizes, MouseClicksLandOnTheItemsPointedAt) {
  // "View public keyring" is item 12 (row 17); a right click leaves the viewer; Quit is
  // item 18 (row 23).
  Click(45, 17);
  ASSERT_TRUE(WaitFor(" Type Size KeyId")) << tmux_->Capture();
  Click(40, 12, 2);
  ASSERT_TRUE(WaitFor("Wendax Menu")) << tmux_->Capture();
  Click(45, 23);
  ASSERT_TRUE(WaitFor("EXIT=0")) << tmux_->Capture();
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalSizes,
                         testing::Values(Size{"80x24", 80, 24, 0, -1, 2},
                                         Size{"80x25", 80, 25, 0, 0, 1},
                                         Size{"132x43", 132, 43, 26, 9, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Below 80 x 24 the notice asks for that size; back at 80 x 24 the screen returns.
TEST(TerminalSizeNotice, BelowEightyByTwentyFourTheNoticeAsksForIt) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  TmuxSession tmux(demo.Command("NETMAIL.MSG FORCEMENU"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu"));
  for (const auto& [cols, rows] : {std::pair{80, 23}, std::pair{79, 24}}) {
    tmux.Resize(cols, rows);
    const std::string notice = "Please make the terminal at least 80 x 24 (it is " +
                               std::to_string(cols) + " x " + std::to_string(rows) + ")";
    ASSERT_TRUE(tmux.WaitForText(notice.substr(0, static_cast<size_t>(cols)))) << tmux.Capture();
    tmux.Resize(80, 24);
    ASSERT_TRUE(tmux.WaitForText("Wendax Menu")) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("PGP front-end"), std::string::npos);
  }
  tmux.SendKeys({"q"});
  EXPECT_TRUE(tmux.WaitForText("EXIT=0"));
}

}  // namespace
}  // namespace wx
