/*
 * Checks the Comment lines made from a key entry: which of the two lines each setting from 0 to 3
 * gives, and where a long user ID is cut.
 */
#include "keyring/key_comment.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

KeyEntry Key(std::string userId) {
  KeyEntry k;
  k.UserId = std::move(userId);
  k.Bits = 1024;
  k.KeyId = 0x468FC421;
  k.Created = 767836800;  // 1994/05/02
  return k;
}

TEST(KeyComment, LinesByKeyComment) {
  const KeyEntry k = Key("Joe Sysop <2:280/1@fidonet>");
  const std::string id = "Comment: Key for user ID: Joe Sysop <2:280/1@fidonet>";
  const std::string size = "Comment: 1024-bit key, Key ID 468FC421, created 1994/05/02";
  EXPECT_EQ(KeyCommentLines(k, 0), std::vector<std::string>{});
  EXPECT_EQ(KeyCommentLines(k, 1), std::vector<std::string>{id});
  EXPECT_EQ(KeyCommentLines(k, 2), (std::vector<std::string>{id, size}));
  EXPECT_EQ(KeyCommentLines(k, 3), std::vector<std::string>{});
}

TEST(KeyComment, LongUserIdsAreCutTo75AndDots) {
  // 26 + 53 = 79 characters stay whole; one more is cut.
  EXPECT_EQ(KeyUserIdComment(Key(std::string(53, 'a'))).size(), 79u);
  // The prefix takes 26 characters and 90 more make 116, over the 79 that stay whole, so the line
  // is cut to 26 + 49 = 75 and the three dots bring it to 78.
  const std::string cut = KeyUserIdComment(Key(std::string(90, 'b')));
  EXPECT_EQ(cut, "Comment: Key for user ID: " + std::string(49, 'b') + "...");
  EXPECT_EQ(cut.size(), 78u);
}

}  // namespace
}  // namespace wx
