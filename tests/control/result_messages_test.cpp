#include "control/result_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wx {
namespace {

TEST(ResultMessages, ShownCodesAndSilentOnes) {
  EXPECT_EQ(PgpResultMessage(1), "PGP: Invalid file");
  EXPECT_EQ(PgpResultMessage(21), "PGP Encode error: RSA_encrypt error");
  EXPECT_EQ(PgpResultMessage(33), "PGP Decode error: Decompress error");
  EXPECT_EQ(PgpResultMessage(41), "Collar error: Message not collared");
  int shown = 0;
  for (int code = -1; code <= 255; ++code)
    if (!PgpResultMessage(code).empty()) ++shown;
  EXPECT_EQ(shown, 7 + 14 + 4 + 2 + 6);  // 1-7, 10-23, 30-33, 40-41, wendax-pgp's own
  for (int code : {-1, 0, 8, 9, 25, 34, 49, 55, 100}) EXPECT_EQ(PgpResultMessage(code), "") << code;
}

// wendax-pgp's own codes (24, 50-54) each have a text of their own: none reads as one of
// Wendax's collar results, as 40 and 41 did when gpg was missing.
TEST(ResultMessages, EachOfWendaxPgpsOwnCodesHasItsOwnText) {
  std::set<std::string> texts;
  for (int code : {24, 50, 51, 52, 53, 54}) {
    const std::string text = PgpResultMessage(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_EQ(text.find("Collar"), std::string::npos) << code;
    EXPECT_TRUE(texts.insert(text).second) << code;
  }
  EXPECT_EQ(PgpResultMessage(52), "PGP Encode error: a recipient's key was declined");
}

}  // namespace
}  // namespace wx
