// The recipient rules without a cursor key or MyName, as encrypting to a group uses
// them: only the tagged keys, eight digits whatever PGPVERSION says.
#include "pgprun/recipients.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  group.Form = RecipientFormFor("2.3", true);
  group.MyName = "Demo User";
  // Nothing tagged: nobody, not the first key.
  EXPECT_TRUE(BuildRecipients(list, tags, 3, group).CommandLine.Empty());
  // Only the own key tagged: it alone, no MyName.
  tags.SetTag(2, true);
  Recipients r = BuildRecipients(list, tags, 3, group);
  EXPECT_EQ(r.CommandLine.Args(), std::vector<std::string>{"0x12345678"});
  EXPECT_EQ(r.CommandLine.Text(), " 0x12345678");
  tags.SetTag(3, true);
  group.Form = RecipientForm::ListFile;
  r = BuildRecipients(list, tags, 3, group);
  EXPECT_EQ(r.FileLines, (std::vector<std::string>{"0x12345678", "0xABCDEF01"}));
  EXPECT_EQ(r.ForCommand(), nullptr);
}

// A version-4 key among the recipients puts them all in pgpusers.lst, a version-4 key by
// its whole fingerprint, whatever PGPVERSION says and however many there are; version-3
// keys alone keep their forms.
TEST(RecipientsTest, ModernKeysGoByWholeFingerprintInTheListFile) {
  KeyList list;
  KeyTags tags;
  for (uint16_t n = 1; n <= 12; ++n) {
    auto e = std::make_unique<KeyEntry>();
    e->KeyId = 0x10000000u + n;
    e->UserId = n == 1 ? "Demo User" : "Other";
    if (n >= 2) {
      e->Version = 4;
      e->Fingerprint = "AAAA BBBB CCCC DDDD EEEE  FFFF 0000 1111 2222 33" + std::to_string(10 + n);
    }
    list.Put(n, std::move(e));
  }
  RecipientRequest rules;
  rules.Form = RecipientFormFor("2.6.2");
  rules.MyName = "Demo User";
  rules.CursorKey = 5;
  // Nothing tagged, the cursor on a version-4 key: it alone, in the list file.
  Recipients r = BuildRecipients(list, tags, 12, rules);
  EXPECT_TRUE(r.UsesListFile());
  EXPECT_EQ(r.FileLines, std::vector<std::string>{"0xAAAABBBBCCCCDDDDEEEEFFFF00001111222233" "15"});
  // Eleven version-4 keys tagged with PGPVERSION 2.3: all of them, no limit.
  rules.Form = RecipientFormFor("2.3");
  for (uint16_t n = 2; n <= 12; ++n) tags.SetTag(n, true);
  r = BuildRecipients(list, tags, 12, rules);
  EXPECT_EQ(r.LimitStoppedAt, 0);
  ASSERT_EQ(r.FileLines.size(), 11u);
  EXPECT_EQ(r.FileLines.back(), "0xAAAABBBBCCCCDDDDEEEEFFFF00001111222233" "22");
  // The own version-3 key tagged, the cursor on it: today's short form, unchanged.
  tags.ClearAll();
  tags.SetTag(1, true);
  rules.CursorKey = 1;
  r = BuildRecipients(list, tags, 12, rules);
  EXPECT_FALSE(r.UsesListFile());
  EXPECT_EQ(r.CommandLine.Text(), "0x0001 \"Demo User\"");
}

// MyName from gpg.conf's default-key is a key ID: it owns the key of that ID.
TEST(RecipientsTest, AKeyIdAsMyNameOwnsThatKey) {
  KeyEntry key;
  key.KeyId = 0x12345678;
  key.UserId = "Ann Example <ann@example.org>";
  const struct {
    const char* myName;
    bool own;
  } cases[] = {
      {"0x12345678", true},          {"0xAAAABBBB12345678", true}, {"0xaaaabbbb12345678", true},
      {"0x12345679", false},         {"0x1234567", false},         {"Ann Example", true},
      {"0xZZZZBBBB12345678", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOwnKey(key, c.myName), c.own) << c.myName;
}

// A pgpusers.lst left by a run that was killed outright is recognised by everything
// about it; any other file of that name is the user's and is refused, never replaced.
TEST(RecipientsTest, OnlyAListFileAKilledRunLeftIsReplaced) {
  char tmpl[] = "/tmp/wx-lst-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string path = dir + "/pgpusers.lst";
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    bool link;
    bool stale;
    bool inUse = false;  // locked by a run that is still going
  } cases[] = {
      {"two key IDs", "0x1234ABCD\r\n0xDEADBEEF\r\n", 0600, false, true},
      {"a key ID and a fingerprint",
       "0x1234ABCD\r\n0x" + std::string(40, 'A') + "\r\n", 0600, false, true},
      {"a fingerprint one digit short", "0x" + std::string(39, 'A') + "\r\n", 0600, false, false},
      {"the list of a run still going", "0x1234ABCD\r\n", 0600, false, false, true},
      {"empty", "", 0600, false, false},
      {"a word", "0x1234ABCD\r\nmine\r\n", 0600, false, false},
      {"lower-case digits", "0x1234abcd\r\n", 0600, false, false},
      {"LF only", "0x1234ABCD\n", 0600, false, false},
      {"a line cut short", "0x1234ABCD\r\n0x12", 0600, false, false},
      {"readable by others", "0x1234ABCD\r\n", 0644, false, false},
      {"a link to such a file", "0x1234ABCD\r\n", 0600, true, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    const std::string target = c.link ? dir + "/target" : path;
    std::ofstream(target, std::ios::binary) << c.content;
    ::chmod(target.c_str(), c.mode);
    if (c.link) {
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }
    const int holder = c.inUse ? ::open(path.c_str(), O_RDONLY) : -1;
    if (c.inUse) {
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    EXPECT_EQ(IsStaleRecipientFile(path), c.stale) << c.name;
    RecipientFile file(dir);
    EXPECT_EQ(file.Write({"0x00000001"}), c.stale) << c.name;
    if (!c.stale) {
      EXPECT_EQ(file.FailureText(), "Error: " + path + " exists already, remove it first") << c.name;
      std::ifstream in(target, std::ios::binary);
      const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(kept, c.content) << c.name;
    }
    file.Remove();
    EXPECT_EQ(std::filesystem::exists(path), !c.stale) << c.name;
    if (holder >= 0) ::close(holder);
    std::filesystem::remove(dir + "/target");
  }
  // Another user's file (as root, one can be made): refused.
  if (::geteuid() == 0) {
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "0x1234ABCD\r\n";
    ::chmod(path.c_str(), 0600);
    ASSERT_EQ(::chown(path.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(IsStaleRecipientFile(path));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wx
