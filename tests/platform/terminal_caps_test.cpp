// What terminfo says a terminal can do, and what that leaves: no screen without cursor
// addressing, no colour without colours (or with NO_COLOR), no mouse reporting without a
// mouse.
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(TerminalCaps, FromTerminfo) {
  struct Case {
    const char* term;
    bool noColor;
    bool colors, mouse, alternate, scroll, columns, counts, bce;
  };
  const Case cases[] = {
      {"xterm-256color", false, true, true, true, true, true, true, true},
      {"xterm-256color", true, false, true, true, true, true, true, true},  // NO_COLOR
      {"vt100", false, false, false, false, false, false, false, false},
      {"linux", false, true, true, false, true, true, false, true},  // no SU or SD
      {"screen", false, true, true, true, true, true, true, false},
      {"tmux-256color", false, true, true, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = ReadTerminalCaps(c.term, c.noColor);
    if (!caps.Known) continue;  // this system's terminfo lacks the entry
    EXPECT_TRUE(caps.CursorAddressing) << c.term;
    EXPECT_EQ(caps.Colors, c.colors) << c.term << c.noColor;
    EXPECT_EQ(caps.Mouse, c.mouse) << c.term;
    EXPECT_EQ(caps.AlternateScreen, c.alternate) << c.term;
    EXPECT_EQ(caps.ScrollRows, c.scroll) << c.term;
    EXPECT_EQ(caps.ColumnMoves, c.columns) << c.term;
    EXPECT_EQ(caps.ScrollCounts, c.counts) << c.term;
    EXPECT_EQ(caps.BackgroundErase, c.bce) << c.term;
    EXPECT_FALSE(UnusableTerminalReason(caps).has_value()) << c.term;
  }
}

TEST(TerminalCaps, TerminalsThatCannotServe) {
  EXPECT_EQ(UnusableTerminalReason(ReadTerminalCaps(nullptr, false)),
            "TERM is not set; set it to the type of the terminal");
  EXPECT_EQ(UnusableTerminalReason(ReadTerminalCaps("", false)),
            "TERM is not set; set it to the type of the terminal");
  EXPECT_EQ(UnusableTerminalReason(ReadTerminalCaps("no-such-terminal", false)),
            "the terminal \"no-such-terminal\" is not known to terminfo");
  const TerminalCaps dumb = ReadTerminalCaps("dumb", false);
  if (dumb.Known) {
    EXPECT_EQ(UnusableTerminalReason(dumb), "the terminal \"dumb\" cannot place the cursor");
  }
}

}  // namespace
}  // namespace wx
