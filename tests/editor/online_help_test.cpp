#include "editor/online_help.h"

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

}  // namespace
}  // namespace wx
