// GROUPS.DAT byte for byte: a new file, edits and removals that leave every other byte
// alone, and damaged files refused within their own length.
#include "groups/group_file.h"

#include <gtest/gtest.h>

#include "groups/group_bytes.h"

namespace wx {
namespace {

using test::CountBlockBytes;
using test::GroupBytes;
using test::GroupFileBytes;
using test::GroupHeaderBytes;
using test::Le32Bytes;

GroupFileImage Parsed(const std::string& bytes) {
  GroupFileImage image;
  EXPECT_EQ(ParseGroupFile(bytes, image), GroupFileCheck::Ok);
  return image;
}

TEST(GroupFile, NewFileWithASevenLetterNameAndTwoKeys) {
  GroupFileImage image = GroupFileImage::Empty();
  ASSERT_TRUE(image.AppendGroup("FIDOMOD", {0x12345678u, 0xCAFEBABEu}));
  const std::string bytes = image.Bytes();
  ASSERT_EQ(bytes.size(), 179u);
  std::string expected = "Wendax Group file. Please do not edit.\x1A" + std::string(61, '\0');
  expected += std::string("\x01\x00", 2) + std::string(28, '\0');
  expected += std::string(
                  "\x07"
                  "FIDOMOD",
                  8) +
              std::string(3, '\0') + std::string("\x02\x00", 2) + std::string(28, '\0');
  expected += std::string("\x78\x56\x34\x12\xBE\xBA\xFE\xCA", 8);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Parsed(bytes).Members("FIDOMOD"), (std::vector<uint32_t>{0x12345678u, 0xCAFEBABEu}));
}

TEST(GroupFile, EditingTheFirstOfThreeKeepsTheOthers) {
  const std::string second = GroupBytes("ZONE2", {1, 2, 3});
  const std::string third = GroupBytes("R24", {});
  const std::string before =
      GroupHeaderBytes() + CountBlockBytes(3) + GroupBytes("MODS", {7}) + second + third;
  GroupFileImage image = Parsed(before);
  ASSERT_TRUE(image.ReplaceMembers("MODS", {7, 8, 9, 10}));
  EXPECT_EQ(image.Bytes(), GroupHeaderBytes() + CountBlockBytes(3) +
                               GroupBytes("MODS", {7, 8, 9, 10}) + second + third);
  // A shorter list too, and the last group.
  ASSERT_TRUE(image.ReplaceMembers("R24", {0xFFFFFFFFu}));
  ASSERT_TRUE(image.ReplaceMembers("MODS", {}));
  EXPECT_EQ(image.Bytes(), GroupHeaderBytes() + CountBlockBytes(3) + GroupBytes("MODS", {}) +
                               second + GroupBytes("R24", {0xFFFFFFFFu}));
  EXPECT_FALSE(image.ReplaceMembers("mods", {1}));  // names are compared exactly
}

TEST(GroupFile, RemovingTheOnlyGroupLeavesTheHeaderAndCountZero) {
  // Reserved bytes of the count block (bytes 2 to 6 of a file from elsewhere) stay.
  const std::string reserved = "\x11\x22\x33\x44\x55";
  GroupFileImage image =
      Parsed(GroupHeaderBytes() + CountBlockBytes(1, reserved) + GroupBytes("ALONE", {5, 6}));
  EXPECT_EQ(image.RemoveGroup("ALONE"), 1u);
  const std::string bytes = image.Bytes();
  ASSERT_EQ(bytes.size(), 130u);
  EXPECT_EQ(bytes, GroupHeaderBytes() + CountBlockBytes(0, reserved));
  EXPECT_EQ(Parsed(bytes).Groups.size(), 0u);
}

TEST(GroupFile, ReservedBytesAreCarriedThroughChanges) {
  std::string record = GroupBytes("KEEP", {1});
  record[20] = 'r';  // a reserved byte of the record
  const std::string header = GroupHeaderBytes().substr(0, 39) + std::string(60, '\0') + "h";
  GroupFileImage image = Parsed(header + CountBlockBytes(1, "abcdef") + record);
  ASSERT_TRUE(image.ReplaceMembers("KEEP", {1, 2}));
  ASSERT_TRUE(image.AppendGroup("NEW", {3}));
  std::string changed = record.substr(0, 41);
  changed[11] = 2;
  EXPECT_EQ(image.Bytes(), header + CountBlockBytes(2, "abcdef") + changed + Le32Bytes(1) +
                               Le32Bytes(2) + GroupBytes("NEW", {3}));
}

TEST(GroupFile, DuplicateNames) {
  GroupFileImage image =
      Parsed(GroupFileBytes({{"TWICE", {1, 2}}, {"OTHER", {3}}, {"TWICE", {4}}}));
  EXPECT_TRUE(image.FindGroup("TWICE"));
  EXPECT_EQ(image.Members("TWICE"), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_EQ(image.Names(), (std::vector<std::string>{"TWICE", "OTHER", "TWICE"}));
  // Every record of the name goes, and the count says how many are left.
  EXPECT_EQ(image.RemoveGroup("TWICE"), 2u);
  EXPECT_EQ(image.Bytes(), GroupFileBytes({{"OTHER", {3}}}));
}

TEST(GroupFile, FindGroupCutsTheNameToTenCharacters) {
  const GroupFileImage image = Parsed(GroupFileBytes({{"ABCDEFGHIJ", {}}, {"Mixed", {}}}));
  EXPECT_TRUE(image.FindGroup("ABCDEFGHIJ"));
  EXPECT_TRUE(image.FindGroup("ABCDEFGHIJKLM"));
  EXPECT_FALSE(image.FindGroup("ABCDEFGHI"));
  EXPECT_FALSE(image.FindGroup("MIXED"));
  EXPECT_TRUE(image.FindGroup("Mixed"));
}

TEST(GroupFile, AHeaderDifferingInOneLetterIsRefused) {
  const std::string good = GroupFileBytes({{"A", {1}}});
  for (size_t at = 0; at < 39; ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x20);
    GroupFileImage image;
    EXPECT_EQ(ParseGroupFile(bad, image), GroupFileCheck::BadHeader) << at;
  }
  // The rest of the header is never compared.
  std::string other = good;
  other[39] = 'x';
  other[99] = 'y';
  GroupFileImage image;
  EXPECT_EQ(ParseGroupFile(other, image), GroupFileCheck::Ok);
}

TEST(GroupFile, DamagedFilesAreRefusedWithinTheirLength) {
  const std::string start = GroupHeaderBytes() + CountBlockBytes(1);
  struct Case {
    const char* what;
    std::string bytes;
    GroupFileCheck check;
  } cases[] = {
      {"empty", "", GroupFileCheck::Truncated},
      {"part of the header text", GroupHeaderBytes().substr(0, 20), GroupFileCheck::Truncated},
      {"something else, short", "MZ\x90", GroupFileCheck::BadHeader},
      {"header only", GroupHeaderBytes(), GroupFileCheck::Truncated},
      {"129 bytes", (GroupHeaderBytes() + CountBlockBytes(0)).substr(0, 129),
       GroupFileCheck::Truncated},
      {"count past the records", GroupHeaderBytes() + CountBlockBytes(2) + GroupBytes("A", {1}),
       GroupFileCheck::Truncated},
      {"count 65535, no records", GroupHeaderBytes() + CountBlockBytes(0xFFFF),
       GroupFileCheck::Truncated},
      {"record cut short", start + GroupBytes("A", {}).substr(0, 40), GroupFileCheck::Truncated},
      {"members past the end", start + GroupBytes("A", {1, 2}, -1, 3), GroupFileCheck::Truncated},
      {"member cut short", start + GroupBytes("A", {1, 2}).substr(0, 41 + 7),
       GroupFileCheck::Truncated},
      {"member count 65535", start + GroupBytes("A", {1}, -1, 0xFFFF), GroupFileCheck::Truncated},
      {"name length 0", start + GroupBytes("", {}), GroupFileCheck::BadName},
      {"name length 11", start + GroupBytes("ABCDEFGHIJ", {}, 11), GroupFileCheck::BadName},
      {"name length 255", start + GroupBytes("A", {}, 255), GroupFileCheck::BadName},
      {"name length 10", start + GroupBytes("ABCDEFGHIJ", {}), GroupFileCheck::Ok},
      {"no groups", GroupHeaderBytes() + CountBlockBytes(0), GroupFileCheck::Ok},
  };
  for (const Case& c : cases) {
    GroupFileImage image;
    EXPECT_EQ(ParseGroupFile(c.bytes, image), c.check) << c.what;
  }
}

TEST(GroupFile, BytesAfterTheLastGroup) {
  // Never read as a group; an edit keeps them after the groups, a removal drops them so
  // that they cannot turn into a group of a shorter file.
  const std::string junk("\x01X\x00\x00", 4);
  GroupFileImage image = Parsed(GroupFileBytes({{"A", {1}}}) + junk);
  ASSERT_TRUE(image.AppendGroup("B", {2}));
  EXPECT_EQ(image.Bytes(), GroupFileBytes({{"A", {1}}, {"B", {2}}}) + junk);
  image.RemoveGroup("A");
  EXPECT_EQ(image.Bytes(), GroupFileBytes({{"B", {2}}}));
}

TEST(GroupFile, TheCountCannotOverflow) {
  GroupFileImage image = GroupFileImage::Empty();
  image.Groups.resize(0xFFFF, Group{GroupRecordFor("G", 0), {}});
  EXPECT_FALSE(image.AppendGroup("ONEMORE", {}));
  EXPECT_EQ(image.Groups.size(), 0xFFFFu);
}

}  // namespace
}  // namespace wx
