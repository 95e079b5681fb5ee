#include "keyring/key_tags.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(KeyTags, BitOfEachKeyNumber) {
  KeyTags tags;
  for (KeyNumber n : {1, 8, 9, 1000, 10000}) {
    EXPECT_FALSE(tags.IsTagged(n));
    tags.SetTag(n, true);
    EXPECT_TRUE(tags.IsTagged(n));
  }
  EXPECT_EQ(tags.Bytes()[0], 0x81);  // keys 1 and 8
  EXPECT_EQ(tags.Bytes()[1], 0x01);  // key 9
  EXPECT_EQ(tags.Bytes()[999 / 8], 1u << (999 % 8));
  EXPECT_EQ(tags.Bytes()[1249], 0x80);  // key 10000
  tags.SetTag(8, false);
  EXPECT_FALSE(tags.IsTagged(8));
  EXPECT_TRUE(tags.IsTagged(1));
}

// The set grows with the numbers tagged; "all" covers every number, also ones never
// touched, until one is cleared or the set is emptied.
TEST(KeyTags, NoLimitOnTheKeyNumbers) {
  KeyTags tags;
  EXPECT_FALSE(tags.IsTagged(0));
  EXPECT_FALSE(tags.IsTagged(100000));
  tags.SetTag(100000, true);
  EXPECT_TRUE(tags.IsTagged(100000));
  EXPECT_FALSE(tags.IsTagged(99999));
  EXPECT_FALSE(tags.IsTagged(100001));
  tags.SetAll();
  EXPECT_FALSE(tags.IsTagged(0));
  EXPECT_TRUE(tags.IsTagged(1));
  EXPECT_TRUE(tags.IsTagged(4000000000u));
  tags.SetTag(70000, false);
  EXPECT_FALSE(tags.IsTagged(70000));
  EXPECT_TRUE(tags.IsTagged(69999));
  EXPECT_TRUE(tags.IsTagged(70001));
  EXPECT_TRUE(tags.IsTagged(4000000000u));
  tags.SetTag(0, true);
  EXPECT_FALSE(tags.IsTagged(0));
  tags.ClearAll();
  EXPECT_FALSE(tags.IsTagged(1));
  EXPECT_FALSE(tags.IsTagged(4000000000u));
  EXPECT_TRUE(tags.Bytes().empty());
}

}  // namespace
}  // namespace wx
