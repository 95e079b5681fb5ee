// The recipient rules without a cursor key or MyName, as encrypting to a group uses
// them: only the tagged keys, eight digits whatever PGPVERSION says.
#include "pgprun/recipients.h"

#include <gtest/gtest.h>

#include <memory>

namespace wx {
namespace {

TEST(RecipientsTest, WithoutCursorKeyOnlyTaggedKeysCount) {
  KeyList list;
  KeyTags tags;
  const uint32_t ids[] = {0x468FC421, 0x12345678, 0xABCDEF01};
  for (uint16_t n = 1; n <= 3; ++n) {
    auto e = std::make_unique<KeyEntry>();
    e->KeyId = ids[n - 1];
    e->UserId = n == 2 ? "Demo User" : "Other";
    list.Put(n, std::move(e));
  }
  EXPECT_EQ(RecipientFormFor("2.3", /*eightDigits=*/true), RecipientForm::LongIds);
  EXPECT_EQ(RecipientFormFor("2.3"), RecipientForm::ShortIds);
  EXPECT_EQ(RecipientFormFor("2.6.3i", true), RecipientForm::ListFile);

  RecipientRequest group;
  group.form = RecipientFormFor("2.3", true);
  group.myName = "Demo User";
  // Nothing tagged: nobody, not the first key.
  EXPECT_TRUE(BuildRecipients(list, tags, 3, group).commandLine.Empty());
  // Only the own key tagged: it alone, no MyName.
  tags.SetTag(2, true);
  Recipients r = BuildRecipients(list, tags, 3, group);
  EXPECT_EQ(r.commandLine.Args(), std::vector<std::string>{"0x12345678"});
  EXPECT_EQ(r.commandLine.Text(), " 0x12345678");
  tags.SetTag(3, true);
  group.form = RecipientForm::ListFile;
  r = BuildRecipients(list, tags, 3, group);
  EXPECT_EQ(r.fileLines, (std::vector<std::string>{"0x12345678", "0xABCDEF01"}));
  EXPECT_EQ(r.ForCommand(), nullptr);
}

}  // namespace
}  // namespace wx
