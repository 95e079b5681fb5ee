#include "control/result_messages.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

std::string Pgp(int code) {
  return ResultMessage(OperationResult::PgpExit(code));
}

TEST(ResultMessages, ShownCodesAndSilentOnes) {
  EXPECT_EQ(Pgp(1), "PGP: Invalid file");
  EXPECT_EQ(Pgp(21), "PGP Encode error: RSA_encrypt error");
  EXPECT_EQ(Pgp(33), "PGP Decode error: Decompress error");
  EXPECT_EQ(ResultMessage(OperationResult::Collar(CollarOutcome::NotCollared)),
            "Collar error: Message not collared");
  EXPECT_EQ(ResultMessage(OperationResult::Collar(CollarOutcome::NoClearsig)),
            "Collar error: Clearsig not found");
  int shown = 0;
  for (int code = -1; code <= 255; ++code)
    if (!Pgp(code).empty()) ++shown;
  EXPECT_EQ(shown, 7 + 14 + 4);  // 1-7, 10-23, 30-33
  for (int code : {-1, 0, 8, 9, 24, 34, 100}) EXPECT_EQ(Pgp(code), "") << code;
  for (const OperationResult r :
       {OperationResult::Ok(), OperationResult::Cancelled(), OperationResult::Reported()})
    EXPECT_EQ(ResultMessage(r), "");
}

// A PGP program's exit code that equals one of Wendax's own codes is a PGP code like any
// other outside the table: nothing to show (wendax-pgp's 40 and 41 are not collar errors).
TEST(ResultMessages, PgpCodesOfWendaxsOwnNumbersShowNothing) {
  for (int code : {40, 41, 100}) {
    EXPECT_EQ(Pgp(code), "") << code;
    EXPECT_EQ(ResultMessage(OperationResult::EditorExit(code)), "") << code;
  }
}

// The editor's exit codes go through PGP's table, as they always have.
TEST(ResultMessages, EditorExitCodesThroughPgpsTable) {
  EXPECT_EQ(ResultMessage(OperationResult::EditorExit(2)), "PGP: File not found");
  EXPECT_EQ(ResultMessage(OperationResult::EditorExit(0)), "");
}

}  // namespace
}  // namespace wx
