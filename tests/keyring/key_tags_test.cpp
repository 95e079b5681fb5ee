#include "keyring/key_tags.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(KeyTags, BitOfEachKeyNumber) {
  KeyTags tags;
  for (uint16_t n : {1, 8, 9, 1000, 10000}) {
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

TEST(KeyTags, NumbersOutsideTheSetAreNeverTagged) {
  KeyTags tags;
  tags.SetAll();
  EXPECT_FALSE(tags.IsTagged(0));
  EXPECT_FALSE(tags.IsTagged(10001));
  EXPECT_FALSE(tags.IsTagged(65535));
  tags.ClearAll();
  tags.SetTag(0, true);
  tags.SetTag(10001, true);
  for (uint8_t b : tags.Bytes()) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace wx
