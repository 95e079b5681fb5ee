// A child program on the pseudo-terminal inside a real terminal: its prompt shows under
// the runner's ruler, and what tmux types reaches it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "doubles/pgp_double_script.h"
#include "harness/tmux_session.h"

namespace wx {
namespace {

TEST(RunnerInTmux, PassPhrasePromptUnderTheRulerAndTypedAnswer) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::ScopedTempDir dir;
  test::PgpDoubleScript script(dir.Path());
  script.ReadPassPhrase("Enter pass phrase: ").Print("Pass phrase is good.").Exit(0);
  // A short path for the double, so the Executing line fits one row in any build folder.
  const std::string pgp = dir.File("pgp");
  ASSERT_EQ(::symlink(test::PgpDoublePath().c_str(), pgp.c_str()), 0);
  test::TmuxSession tmux("WX_DOUBLE_SCRIPT=" + dir.File("double.script") + " WX_DOUBLE_LOG=" +
                         dir.File("double.log") + " " + WX_RUNNER_DEMO + " " + pgp + "; exec sh");
  ASSERT_TRUE(tmux.WaitForText("Enter pass phrase:"));
  auto lines = tmux.CaptureLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 12), "Sign message");
  EXPECT_NE(lines[1].find("Executing: "), std::string::npos);
  EXPECT_NE(lines[1].find(" -sa -z ...... WENDAX.TMP"), std::string::npos);
  EXPECT_EQ(lines[2].substr(0, 9), "\u2500\u2500\u2500");  // the ruler
  EXPECT_EQ(lines[3].substr(0, 18), "Enter pass phrase:");
  tmux.SendText("open sesame");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Press any key"));
  EXPECT_NE(tmux.Capture().find("result 0"), std::string::npos);
  EXPECT_EQ(tmux.Capture().find("open sesame"), std::string::npos);  // not echoed
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].inputs.size(), 1u);
  EXPECT_EQ(runs[0].inputs[0], "open sesame");
  tmux.SendKeys({"Enter"});
}

}  // namespace
}  // namespace wx
