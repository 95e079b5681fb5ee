// The real program in a current directory on a full disk: signing cannot write its
// WorkFile, which ends the run through the error report. Nothing is left on the full
// disk (no partial WorkFile, no empty ERR.LOG), the report goes to the program directory
// with the screen the operation started from, and the box names it.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"
#include "testutil/full_disk.h"

namespace wx {
namespace {

using test::ReadFile;

TEST(FullDiskInTmux, SigningInAFullDirectoryLeavesNothingThereAndTheBoxNamesTheReport) {
  if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testutil::FullDisk full;
  if (!full.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  full.Fill();
  test::DemoEnvironment demo;
  ASSERT_TRUE(demo.Ok());
  const std::string message = demo.Dir() + "/NETMAIL.MSG";
  const std::string original = ReadFile(message);
  const std::string command = "cd " + full.Path() + " && WENDAX_HOME=" + demo.Dir() +
                              " PGPPATH=" + demo.Dir() + "/pgp " + WX_WENDAX + " " + message +
                              " FORCEMENU; echo EXIT=$?; exec sh";
  test::TmuxSession tmux(command);
  ASSERT_TRUE(tmux.WaitForText("Wendax Menu")) << tmux.Capture();
  tmux.SendText("s");
  const std::string report = demo.Dir() + "/ERR.LOG";
  ASSERT_TRUE(tmux.WaitForText("BENG! A Runtime Error occured")) << tmux.Capture();
  // The box names the report that exists, the end of its path at least.
  EXPECT_TRUE(tmux.WaitForText("/ERR.LOG", 1000)) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find(report.substr(report.size() - 30)), std::string::npos)
      << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("EXIT=")) << tmux.Capture();
  EXPECT_EQ(full.Others(), std::vector<std::string>{});
  const std::string log = ReadFile(report);
  EXPECT_NE(log.find(" Error: Disk Write Error"), std::string::npos) << log;
  EXPECT_NE(log.find("Located PGP in"), std::string::npos) << "a blank screen capture:\n" << log;
  EXPECT_EQ(ReadFile(message), original);
}

}  // namespace
}  // namespace wx
