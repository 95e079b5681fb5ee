// The line on standard error that ends a run: the reason after "wendax: ", and nothing
// in it that the terminal would take as a control.
#include "support/exit_status.h"

#include <gtest/gtest.h>

#include "testutil/temp_dir.h"

namespace wx {
namespace {

TEST(ExitStatus, TheLineOnStandardError) {
  EXPECT_EQ(RunEndLine({}), "");
  EXPECT_EQ(RunEndLine({exit_status::FatalError, FatalErrorReason(204, "/home/joe/ERR.LOG")}),
            "wendax: fatal error 204, see /home/joe/ERR.LOG");
  EXPECT_EQ(FatalErrorReason(101, ""), "fatal error 101, no ERR.LOG could be written");
  // A hostile file name: escape sequences, a C1 control in UTF-8; letters stay as they are.
  EXPECT_EQ(RunEndLine({2, "/tmp/\x1b]0;owned\x07\xC2\x9B" "2J Gr\xC3\xBC\xC3\x9F" "e: not found"}),
            "wendax: /tmp/?]0;owned??2J Gr\xC3\xBC\xC3\x9F" "e: not found");
}

TEST(ExitStatus, WhyTheMessageFileCannotBeTaken) {
  testutil::TempDir dir;
  EXPECT_EQ(MessageFileReason(dir.File("NOSUCH.MSG")), dir.File("NOSUCH.MSG") + ": not found");
  EXPECT_EQ(MessageFileReason(dir.Path()), dir.Path() + ": not a regular file");
  EXPECT_EQ(MessageFileReason(dir.File("NOSUCH/X.MSG")), dir.File("NOSUCH/X.MSG") + ": not found");
}

}  // namespace
}  // namespace wx
