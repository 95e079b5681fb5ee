/*
 * Checks which result codes have a message text and which give an empty string.
 */
#include "control/result_messages.h"

#include <gtest/gtest.h>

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
  // Counting over the whole range also catches a text on a code nobody listed; the sum is 27.
  EXPECT_EQ(shown, 7 + 14 + 4 + 2);  // 1-7, 10-23, 30-33, 40-41
  for (int code : {-1, 0, 8, 9, 24, 34, 100}) EXPECT_EQ(PgpResultMessage(code), "") << code;
}

}  // namespace
}  // namespace wx
