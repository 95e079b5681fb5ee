#include "editor/online_help.h"

#include <sys/stat.h>

#include "editor_fixture.h"

namespace wx {
namespace {

class OnlineHelpTest : public test::EditorFixture {
 protected:
  std::string doc = dir.File("WENDAX.DOC");
};

TEST_F(OnlineHelpTest, TopicNames) {
  EXPECT_EQ(TopicName("Edi~t~ message              "), "Edit message");
  EXPECT_EQ(TopicName("~K~ey management"), "Key management");
  EXPECT_EQ(TopicName("  View ~m~essage  "), "View message");
  EXPECT_EQ(TopicName("~~"), "");
}

TEST_F(OnlineHelpTest, FindingATopic) {
  testutil::WriteBytes(doc, testutil::DosText({
                                "The help",
                                "EDIT MESSAGE in capitals",
                                "Editing messages",
                                "   Edit message and more text after it",
                                "Edit message again",
                            }));
  EXPECT_EQ(FindTopic(ui, doc, "Edit message"), 4);
  EXPECT_EQ(FindTopic(ui, doc, "EDIT MESSAGE in"), 2);
  EXPECT_EQ(clock.Delays().size(), 0u);
  // F1 on the padded menu item: the viewer opens with the bar on that line.
  StopWaiting([&] { OnlineHelp(ctx, "Edi~t~ message              ", doc); });
  EXPECT_EQ(Counter(), "  4/  5");
  EXPECT_EQ(ShownAttr(1, 5), colors.BarColor);
  EXPECT_EQ(TextRow(4), Padded("   Edit message and more text after it"));
  // Missing, and empty: the half-second notice, then line 1.
  for (const std::string topic : {"Edit Message", ""}) {
    clock.ClearDelays();
    EXPECT_EQ(FindTopic(ui, doc, topic), 1) << topic;
    EXPECT_EQ(Shown(12).find("Could not find topic `" + topic + "'") != std::string::npos, true)
        << Shown(12);
    ASSERT_FALSE(clock.Delays().empty());
    EXPECT_EQ(clock.Delays().back(), 500);
  }
}

TEST_F(OnlineHelpTest, AMissingDocumentIsNamedInFull) {
  const std::string missing = dir.File("NOWHERE.DOC");
  StopWaiting([&] { EXPECT_EQ(FindTopic(ui, missing, "Edit message"), 0); });
  EXPECT_TRUE(ShownSomewhere("Could not open help file " + missing + "!"));
  // No viewer follows.
  term.DiscardInput();
  Play({Ch('x')});
  OnlineHelp(ctx, "Edi~t~ message", missing);
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_FALSE(con.CursorVisible());
}

TEST_F(OnlineHelpTest, ATopicAmongTheLastLinesShowsTheLastPage) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("text " + std::to_string(i));
  lines[37] = "  Quit  (main menu)";
  testutil::WriteBytes(doc, testutil::DosText(lines));
  StopWaiting([&] { OnlineHelp(ctx, "~Q~uit                        ", doc); });
  EXPECT_TRUE(Shown(1).find("Online Help") != std::string::npos);
  EXPECT_EQ(TextRow(1), Padded("text 18"));
  EXPECT_EQ(TextRow(21), Padded("  Quit  (main menu)"));
  EXPECT_EQ(ShownAttr(1, 22), colors.BarColor);
  EXPECT_EQ(Counter(), " 38/ 40");

  // Leaving the viewer leaves the text cursor hidden.
  Play({K(key::Esc)});
  OnlineHelp(ctx, "~Q~uit", doc);
  EXPECT_FALSE(con.CursorVisible());
  EXPECT_EQ(windows.Count(), 0);
}

// Every key the keyboard can give, on the help screen and then Esc (and a "y" for a save
// question, should one come): the document stays byte for byte as it was, writable or
// read-only, and no save question is ever asked.
TEST_F(OnlineHelpTest, NoKeyChangesTheDocument) {
  const std::string shipped = testutil::ReadBytes(std::string(WX_SOURCE_DIR) + "/doc/WENDAX.DOC");
  testutil::WriteBytes(doc, shipped);
  std::vector<uint16_t> keys;
  for (int c = 0; c <= 0xFF; ++c) keys.push_back(key::Char(static_cast<unsigned char>(c)));
  for (uint16_t scan = 1; scan <= 0xFF; ++scan) keys.push_back(scan);
  for (const mode_t mode : {0644, 0444}) {
    ASSERT_EQ(::chmod(doc.c_str(), mode), 0);
    for (const uint16_t k : keys) {
      SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << k << " mode " << std::oct << mode);
      Play({K(k), K(key::Esc), Ch('y'), K(key::Esc), Ch('y')});
      OnlineHelp(ctx, "~S~ign message", doc);
      EXPECT_FALSE(ShownSomewhere("Message was changed"));
      EXPECT_EQ(windows.Count(), 0);
      ASSERT_EQ(testutil::ReadBytes(doc), shipped);
      // What this key's run left unread goes, so that the next key starts afresh.
      clock.Advance(at + 1 - clock.NowMs());
      term.DiscardInput();
      kbd.FlushKeyboard();
    }
  }
}

// The help viewer's bottom row names its own keys, none that edit.
TEST_F(OnlineHelpTest, TheStatusLineNamesTheViewingKeys) {
  testutil::WriteBytes(doc, testutil::DosText({"Edit message", "text"}));
  StopWaiting([&] { OnlineHelp(ctx, "Edi~t~ message", doc); });
  EXPECT_EQ(Shown(25, 3, 52), "/\xFASearch N\xFANext Tab\xFANext topic F1\xFAKeys  Esc\xFALeave ");
  EXPECT_EQ(ShownAttr(3, 25), colors.HighlightColor);
  EXPECT_EQ(Counter(), "  1/  2");
}

// Tab and Shift-Tab go from topic heading to topic heading (a line between rules); "/"
// asks for a text and puts the bar on the next line holding it, in any case, going on
// from the top; N looks again; a text that is nowhere gives the half-second notice.
TEST_F(OnlineHelpTest, TopicAndSearchKeys) {
  const std::string rule(79, '\xC4');
  std::vector<std::string> lines = {"The help", "", rule, "First topic", rule, "alpha text"};
  for (int i = 0; i < 30; ++i) lines.push_back("filler " + std::to_string(i));
  for (const std::string& more :
       {rule, std::string("Second topic"), rule, std::string("Gamma and ALPHA"),
        std::string("more"), rule, std::string("Third topic"), rule, std::string("end")})
    lines.push_back(more);
  testutil::WriteBytes(doc, testutil::DosText(lines));
  struct Case {
    const char* what;
    std::vector<InputEvent> keys;
    const char* counter;
  } cases[] = {
      {"Tab", {K(key::Tab)}, "  4/ 45"},
      {"Tab Tab", {K(key::Tab), K(key::Tab)}, " 38/ 45"},
      {"Tab x3 and past the last", {K(key::Tab), K(key::Tab), K(key::Tab), K(key::Tab)}, " 43/ 45"},
      {"back", {K(key::End), K(0x0F)}, " 43/ 45"},
      {"back twice", {K(key::End), K(0x0F), K(0x0F)}, " 38/ 45"},
      {"search", {Ch('/'), Ch('a'), Ch('L'), Ch('p'), Ch('h'), K(key::Enter)}, "  6/ 45"},
      {"search again", {Ch('s'), Ch('a'), Ch('l'), Ch('p'), K(key::Enter), Ch('n')}, " 40/ 45"},
      {"again from the top", {Ch('/'), Ch('a'), Ch('l'), K(key::Enter), Ch('n'), Ch('n')}, "  6/ 45"},
      {"Esc keeps the bar", {K(key::PgDn), Ch('/'), Ch('a'), K(key::Esc)}, " 24/ 45"},
      {"PgDn, Home", {K(key::PgDn), K(key::Home)}, "  1/ 45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play(c.keys);
    StopWaiting([&] { OnlineHelp(ctx, "The help", doc); });
    EXPECT_EQ(Counter(), c.counter);
  }
  // The line found is on the page, under the bar.
  Play({Ch('/'), Ch('g'), Ch('a'), Ch('m'), K(key::Enter)});
  StopWaiting([&] { OnlineHelp(ctx, "The help", doc); });
  EXPECT_EQ(Counter(), " 40/ 45");
  EXPECT_EQ(TextRow(18), Padded("Gamma and ALPHA"));  // the last page, from line 23
  EXPECT_EQ(ShownAttr(1, 19), colors.BarColor);
  // Nowhere: the notice, and the bar stays.
  clock.ClearDelays();
  Play({Ch('/'), Ch('z'), Ch('z'), K(key::Enter)});
  StopWaiting([&] { OnlineHelp(ctx, "The help", doc); });
  EXPECT_EQ(Counter(), "  1/ 45");
  ASSERT_FALSE(clock.Delays().empty());
  EXPECT_EQ(clock.Delays().back(), 500);
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The help document is code page 437 whatever the message's character set: a CHRS line in
// it and DEFAULTCHRS change nothing of what it shows.
TEST_F(OnlineHelpTest, TheDocumentStaysCodePage437) {
  testutil::WriteBytes(doc, testutil::DosText({"\x01" "CHRS: UTF-8 4", "Edit message",
                                               "\xC4\xC4 \xD0\x9F \x81"}));
  settings.DefaultChrs = "KOI8-R";
  StopWaiting([&] { OnlineHelp(ctx, "Edi~t~ message", doc); });
  EXPECT_EQ(TextRow(3), Padded("\xC4\xC4 \xD0\x9F \x81"));
}

}  // namespace
}  // namespace wx
