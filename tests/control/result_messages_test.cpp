#include "control/result_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
  EXPECT_EQ(shown, 7 + 14 + 4 + 6);  // 1-7, 10-23, 30-33, wendax-pgp's 24 and 50-54
  for (int code : {-1, 0, 8, 9, 25, 34, 49, 55, 100}) EXPECT_EQ(Pgp(code), "") << code;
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

// wendax-pgp's own codes (24, 50-54) each have a text of their own, none a collar
// result's (wendax-pgp's 40 and 41 once were gpg missing and the refused home); an
// editor's exit code of the same number means none of them.
TEST(ResultMessages, EachOfWendaxPgpsOwnCodesHasItsOwnText) {
  std::set<std::string> texts;
  for (int code : {24, 50, 51, 52, 53, 54}) {
    const std::string text = Pgp(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_EQ(text.find("Collar"), std::string::npos) << code;
    EXPECT_TRUE(texts.insert(text).second) << code;
    EXPECT_EQ(ResultMessage(OperationResult::EditorExit(code)), "") << code;
  }
  EXPECT_EQ(Pgp(52), "PGP Encode error: a recipient's key was declined");
}

}  // namespace
}  // namespace wx
