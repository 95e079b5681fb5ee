/*
 * Checks the mapping from processor family to class to name, and that repeated ProcessorName calls
 * agree.
 */
#include "support/processor.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(Processor, FamilyToName) {
  EXPECT_STREQ(ProcessorClassName(ProcessorClassForFamily(4)), "80486");
  EXPECT_STREQ(ProcessorClassName(ProcessorClassForFamily(5)), "Pentium");
  EXPECT_STREQ(ProcessorClassName(ProcessorClassForFamily(6)), "Future");
  EXPECT_STREQ(ProcessorClassName(ProcessorClassForFamily(15)), "Future");
  // Class numbers passed directly, without the family step.
  EXPECT_STREQ(ProcessorClassName(0), "8088");
  EXPECT_STREQ(ProcessorClassName(3), "80386");
}

TEST(Processor, NameIsStableAcrossCalls) {
  const std::string first = ProcessorName();
  EXPECT_EQ(ProcessorName(), first);
  // Seven is the length of "Pentium", the longest name expected above.
  EXPECT_LE(first.size(), 7u);
}

}  // namespace
}  // namespace wx
