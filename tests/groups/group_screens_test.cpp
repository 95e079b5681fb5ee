// The Group Management Menu, the "Select Group" list and the group commands on the
// in-memory screen, with scripted keys and GROUPS.DAT read back byte for byte.
#include <gtest/gtest.h>

#include "groups/encrypt_to_group.h"
#include "groups/group_chooser.h"
#include "groups/group_fixture.h"
#include "groups/group_menu.h"
#include "groups/rename_control.h"
#include "support/end_of_run.h"
#include "support/run_time_error.h"

namespace wx {
namespace {

using test::GroupFileBytes;
using test::GroupSpec;

constexpr uint16_t Space = 0x2000;
constexpr char Message[] = "MSG00001.TXT";

class GroupScreensTest : public test::GroupFixture {
 protected:
  GroupScreensTest() {
    message = dir.File(Message);
    fixtures::WriteFile(message, "\x01MSGID: 1\r\nTo: All\r\n\r\nHello\r\n--- tear\r\n");
  }
  // The name typed in the "Group name" field, then Enter.
  void TypeName(const std::string& name) {
    Type(name);
    Keys({key::Enter});
  }
  std::string message;
};

TEST_F(GroupScreensTest, MenuWindowItemsAndKeys) {
  Keys({key::Down, key::Esc});
  GroupMenu(g, message);
  EXPECT_EQ(ShownCh(40, 6), 0xD5);  // ╒ ═ ╕ │ ╘ ╛
  EXPECT_EQ(ShownCh(41, 6), 0xCD);
  EXPECT_EQ(ShownCh(70, 6), 0xB8);
  EXPECT_EQ(ShownCh(40, 9), 0xB3);
  EXPECT_EQ(ShownCh(40, 12), 0xD4);
  EXPECT_EQ(ShownCh(70, 12), 0xBE);
  EXPECT_NE(Shown(6, 40, 70).find("Group Management Menu"), std::string::npos);
  const char* items[] = {"Encrypt to group", "Sign and encrypt to group", "Create group",
                         "Edit group", "Remove group"};
  for (int i = 0; i < 5; ++i) {
    std::string text = items[i];
    text.resize(26, ' ');
    EXPECT_EQ(Shown(7 + i, 42, 67), text) << i;
  }
  // The bar on item 2 after Down, the hot letters in the highlight colour.
  EXPECT_EQ(ShownAttr(43, 8), colors.BarColor);
  EXPECT_EQ(ShownAttr(42, 7), colors.HighlightColor);
  EXPECT_EQ(ShownAttr(43, 7), colors.NormalColor);
  EXPECT_EQ(ShownAttr(43, 10), colors.HighlightColor);  // E~d~it group
  EXPECT_EQ(windows.Count(), 0);

  // Q leaves too; the letters choose items: D without GROUPS.DAT is Create, whose name
  // field Esc leaves, and the menu is back.
  Keys({key::Char('D'), key::Esc, key::Char('Q')});
  GroupMenu(g, message);
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_FALSE(HaveGroupFile());
}

TEST_F(GroupScreensTest, CreateEditAndRemoveReturnToTheMenuEncryptDoesNot) {
  WriteKeys(2);
  // A click on item 3 (mouse row 8, screen row 9): Create; a name and Esc in the browser.
  Click(1, 45, 8);
  TypeName("new");
  Keys({key::Esc});
  // R: Remove, Esc in the list; the menu again, then E and Esc in the list.
  Keys({key::Char('R'), key::Esc, key::Char('E'), key::Esc});
  GroupMenu(g, message);
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"NEW", {}}}));
  EXPECT_TRUE(pgp.commands.empty());
  EXPECT_EQ(term.Pending(), 0u);
}

TEST_F(GroupScreensTest, SelectGroupWindowGrowsWithTheGroups) {
  for (int n : {1, 14}) {
    WriteGroups(NumberedGroups(n));
    Keys({key::End, key::Esc});
    ChooseGroup(g, message, false);
    // The frame from row 10 to row 11 + n, the names from row 11, the bar on the last.
    EXPECT_EQ(ShownCh(30, 10), 0xDA) << n;
    EXPECT_EQ(ShownCh(45, 10), 0xBF) << n;
    EXPECT_EQ(Shown(10, 32, 43), "Select Group") << n;
    EXPECT_EQ(ShownCh(30, 11 + n), 0xC0) << n;
    EXPECT_EQ(ShownCh(45, 11 + n), 0xD9) << n;
    EXPECT_EQ(Shown(11, 32, 41), "G01       ") << n;
    EXPECT_EQ(Shown(10 + n, 32, 41), NumberedGroups(n).back().name + "       ") << n;
    EXPECT_EQ(ShownAttr(32, 10 + n), colors.BarColor) << n;
    EXPECT_EQ(Shown(11 + n, 31, 44), std::string(14, '\xC4')) << n;  // no page marks
    EXPECT_TRUE(pgp.commands.empty());
  }
}

TEST_F(GroupScreensTest, TwentyFiveGroupsInPagesOfFourteen) {
  const std::vector<uint32_t> ids = WriteKeys(3);
  std::vector<GroupSpec> groups = NumberedGroups(24);
  groups.push_back({"LAST", {ids[2]}});
  groups[15].ids = {ids[1]};
  WriteGroups(groups);

  Keys({key::PgDn, key::PgUp, key::PgDn, key::End});
  StopWaiting([&] { ChooseGroup(g, message, false); });
  // The second page: the window stays 14 rows high, inside the screen.
  EXPECT_EQ(ShownCh(30, 25), 0xC0);
  EXPECT_EQ(Shown(11, 32, 41), "G15       ");
  EXPECT_EQ(Shown(21, 32, 41), "LAST      ");
  EXPECT_EQ(Shown(22, 32, 41), "          ");
  EXPECT_EQ(ShownAttr(32, 21), colors.BarColor);
  EXPECT_EQ(Shown(25, 31, 34), "PgUp");
  EXPECT_EQ(Shown(25, 40, 44), "\xC4\xC4\xC4\xC4\xC4");

  // The first page shows PgDn only; Enter on the last group encrypts to it.
  Keys({key::PgDn, key::PgUp});
  StopWaiting([&] { ChooseGroup(g, message, false); });
  EXPECT_EQ(Shown(24, 32, 41), "G14       ");
  EXPECT_EQ(Shown(25, 40, 43), "PgDn");
  EXPECT_EQ(Shown(25, 31, 34), "\xC4\xC4\xC4\xC4");

  Keys({key::PgDn, key::End, key::Enter});
  ChooseGroup(g, message, false);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Args.back(), "0x" + HexLong(ids[2]));

  // A click on the second name of the second page (mouse row 11, screen row 12).
  Keys({key::PgDn});
  Click(1, 33, 11);
  ChooseGroup(g, message, true);
  ASSERT_EQ(pgp.commands.size(), 2u);
  EXPECT_EQ(pgp.commands[1].Args.front(), "-sea");
  EXPECT_EQ(pgp.commands[1].Args.back(), "0x" + HexLong(ids[1]));
}

TEST_F(GroupScreensTest, NoGroupsDefined) {
  WriteGroups({});
  StopWaiting([&] { ChooseGroup(g, message, false); });
  EXPECT_TRUE(ShownSomewhere("No groups defined"));
  for (auto command : {RemoveGroupCommand, EditGroups}) {
    StopWaiting([&] { command(g); });
    EXPECT_TRUE(ShownSomewhere("No groups defined"));
  }
  // Encrypting to a group of an empty file stops after the notice: no PGP, and no
  // "Press any key" after the box that took a key already.
  WriteKeys(1);
  EncryptToGroup(g, message, "ANY", false);
  EXPECT_EQ(pgp.boxes, std::vector<std::string>{"No groups defined"});
  EXPECT_EQ(pgp.waits, 0);
  EXPECT_EQ(list.Count(), 0);
  // Without GROUPS.DAT choosing shows nothing and runs nothing.
  std::filesystem::remove(GroupPath());
  ChooseGroup(g, message, false);
  RemoveGroupCommand(g);
  EXPECT_TRUE(pgp.commands.empty());
  EXPECT_FALSE(HaveGroupFile());
}

TEST_F(GroupScreensTest, ErrorInGroupfileWhenEncryptingWithoutTheFile) {
  WriteKeys(1);
  EncryptToGroup(g, message, "ANY", false);
  EXPECT_EQ(pgp.boxes, std::vector<std::string>{"Error in groupfile"});
  EXPECT_TRUE(pgp.commands.empty());
  EXPECT_EQ(pgp.waits, 1);  // "Press any key" all the same
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(GroupScreensTest, ADamagedGroupFileEndsTheRun) {
  std::string bad = GroupFileBytes({{"A", {1}}});
  bad[7] = 'g';  // "Group" with a small letter
  fixtures::WriteFile(GroupPath(), bad);
  StopWaiting([&] { ChooseGroup(g, message, false); });
  EXPECT_TRUE(ShownSomewhere("Error in group file!"));
  Keys({key::Enter});
  EXPECT_THROW(ChooseGroup(g, message, false), EndOfRun);
  // An impossible name length says the same.
  fixtures::WriteFile(GroupPath(), test::GroupHeaderBytes() + test::CountBlockBytes(1) +
                                       test::GroupBytes("A", {}, 0));
  Keys({key::Enter});
  EXPECT_THROW(RemoveGroupCommand(g), EndOfRun);
  // A file cut short is the fatal read error.
  fixtures::WriteFile(GroupPath(), GroupFileBytes({{"A", {1, 2}}}).substr(0, 175));
  try {
    EditGroups(g);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Number(), error::DiskRead);
  }
  EXPECT_EQ(fixtures::ReadFile(GroupPath()), GroupFileBytes({{"A", {1, 2}}}).substr(0, 175));
}

TEST_F(GroupScreensTest, GroupNameField) {
  // Lower case shown upper-cased, "-" and "+" taken, other characters refused.
  Type("ab-c!d_+");
  StopWaiting([&] { CreateGroup(g); });
  // The window (30,12)-(41,14) titled "Group name", the field at its column 2, row 2.
  EXPECT_EQ(Shown(12, 31, 40).find("Group name") != std::string::npos, true);
  EXPECT_EQ(Shown(13, 31, 40), "AB-CD+\xB1\xB1\xB1\xB1");
  const uint8_t field =
      static_cast<uint8_t>((colors.BorderColor & 0x70) | (colors.HighlightColor & 0x0F));
  EXPECT_EQ(ShownAttr(31, 13), field);
  EXPECT_EQ(ShownAttr(40, 13), field);
  EXPECT_FALSE(HaveGroupFile());

  // At most ten characters; Esc creates nothing, nor does an empty name.
  Type("abcdefghijkl");
  Keys({key::Esc});
  CreateGroup(g);
  Keys({key::Enter});
  CreateGroup(g);
  EXPECT_FALSE(HaveGroupFile());
  Type("abcdefghijkl");
  Keys({key::Enter, key::Esc});
  WriteKeys(1);
  CreateGroup(g);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"ABCDEFGHIJ", {}}}));
}

TEST_F(GroupScreensTest, CreateAGroupOfTwoKeys) {
  const std::vector<uint32_t> ids = WriteKeys(3);
  TypeName("fidomod");
  // Tag the second and the first key (Space tags and moves down), Enter.
  Keys({key::Down, Space, key::Home, Space});
  StopWaiting([&] { CreateGroup(g); });
  EXPECT_TRUE(ShownSomewhere("Choose group recipient(s) [FIDOMOD]"));
  // The group is on the disk already, without members, while the browser is open.
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"FIDOMOD", {}}}));

  std::filesystem::remove(GroupPath());
  TypeName("fidomod");
  Keys({key::Down, Space, key::Home, Space, key::Enter});
  CreateGroup(g);
  const std::string bytes = GroupBytesOnDisk();
  ASSERT_EQ(bytes.size(), 179u);
  EXPECT_EQ(bytes, GroupFileBytes({{"FIDOMOD", {ids[0], ids[1]}}}));  // in key list order
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(tags.IsTagged(1));
}

TEST_F(GroupScreensTest, TheExistsQuestion) {
  // The keyring, its IDs and the browser rows to expect.
  Load(test::NumberedKeys(3));
  const std::vector<uint32_t> ids = {list[1].KeyId, list[2].KeyId, list[3].KeyId};
  const std::string untaggedRow = PickRow(1, false), taggedRow = PickRow(3, true);
  ClearKeyList(list, 3);
  const std::string before = GroupFileBytes({{"OTHER", {ids[0]}}, {"MODS", {ids[2]}}});
  fixtures::WriteFile(GroupPath(), before);

  TypeName("mods");
  StopWaiting([&] { CreateGroup(g); });
  EXPECT_TRUE(ShownSomewhere(" Group MODS exists, edit? Y/n "));

  // N and Esc: nothing changes, no browser.
  for (uint16_t answer : {key::Char('n'), key::Esc}) {
    TypeName("mods");
    Keys({answer});
    CreateGroup(g);
    EXPECT_EQ(GroupBytesOnDisk(), before);
    EXPECT_EQ(term.Pending(), 0u);
  }

  // Y: the edit browser with the member tagged.
  TypeName("mods");
  Keys({key::Char('y')});
  StopWaiting([&] { CreateGroup(g); });
  EXPECT_TRUE(ShownSomewhere("Choose group recipient(s) [MODS]"));
  EXPECT_EQ(Shown(12, 2, 79), taggedRow);
  EXPECT_EQ(Shown(10, 2, 79), untaggedRow);
  EXPECT_EQ(GroupBytesOnDisk(), before);

  // Y, tag the first key too, Enter: the members replaced, the other group kept.
  TypeName("mods");
  Keys({key::Char('Y'), Space, key::Enter});
  CreateGroup(g);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"OTHER", {ids[0]}}, {"MODS", {ids[0], ids[2]}}}));
}

TEST_F(GroupScreensTest, AMemberLeftTheKeyringStaysUntilTheGroupIsEdited) {
  const std::vector<uint32_t> ids = WriteKeys(2);
  const uint32_t gone = 0xDEADBEEF;
  const std::string before = GroupFileBytes({{"TEAM", {gone, ids[1]}}});
  fixtures::WriteFile(GroupPath(), before);

  // Encrypting reads the group and writes nothing; the lost key is no recipient.
  EncryptToGroup(g, message, "TEAM", false);
  ASSERT_EQ(pgp.commands.size(), 1u);
  EXPECT_EQ(pgp.commands[0].Line.find("DEADBEEF"), std::string::npos);
  EXPECT_NE(pgp.commands[0].Line.find(HexLong(ids[1])), std::string::npos);
  EXPECT_EQ(GroupBytesOnDisk(), before);

  // Editing and leaving with Esc keeps it; Enter drops it.
  Keys({key::Esc});
  EditGroup(g, "TEAM");
  EXPECT_EQ(GroupBytesOnDisk(), before);
  Keys({key::Enter});
  EditGroup(g, "TEAM");
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"TEAM", {ids[1]}}}));
}

TEST_F(GroupScreensTest, EditGroupsUntilEscape) {
  const std::vector<uint32_t> ids = WriteKeys(2);
  std::vector<GroupSpec> groups = NumberedGroups(21, 100);
  WriteGroups(groups);
  // The 21st (second page, 7th row): tag key 2, Enter; then the first: key 1; Esc.
  Keys({key::PgDn, key::End, key::Enter, key::Down, Space, key::Enter});
  Keys({key::PgUp, key::Enter, Space, key::Enter, key::Esc});
  EditGroups(g);
  groups[20].ids = {ids[1]};
  groups[0].ids = {ids[0]};
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes(groups));
  EXPECT_EQ(windows.Count(), 0);
  // Without GROUPS.DAT, editing is creating.
  std::filesystem::remove(GroupPath());
  TypeName("x");
  Keys({key::Esc});
  EditGroups(g);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes({{"X", {}}}));
}

TEST_F(GroupScreensTest, RemoveWithoutAsking) {
  std::vector<GroupSpec> groups = NumberedGroups(25);
  groups[21].name = "G02";  // a second record of the name
  WriteGroups(groups);
  Keys({key::Esc});
  RemoveGroupCommand(g);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes(groups));

  FillPattern();
  const std::string screen = con.ScreenText();
  Keys({key::Down, key::Enter});
  RemoveGroupCommand(g);
  groups.erase(groups.begin() + 21);
  groups.erase(groups.begin() + 1);
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes(groups));
  EXPECT_EQ(con.ScreenText(), screen);  // restored

  // The last of 23 on its page.
  Keys({key::PgDn, key::End, key::Enter});
  RemoveGroupCommand(g);
  groups.pop_back();
  EXPECT_EQ(GroupBytesOnDisk(), GroupFileBytes(groups));
}

TEST_F(GroupScreensTest, AFailedWriteIsToldAndChangesNothing) {
  const std::vector<uint32_t> ids = WriteKeys(1);
  const std::string before = GroupFileBytes({{"A", {ids[0]}}});
  fixtures::WriteFile(GroupPath(), before);
  test::g_rename_mode = test::RenameMode::Fail;
  Keys({key::Enter});
  StopWaiting([&] { RemoveGroupCommand(g); });
  EXPECT_TRUE(ShownSomewhere("Error writing GROUPS.DAT"));
  TypeName("b");
  StopWaiting([&] { CreateGroup(g); });
  EXPECT_TRUE(ShownSomewhere("Error writing GROUPS.DAT"));
  test::g_rename_mode = test::RenameMode::Normal;
  EXPECT_EQ(GroupBytesOnDisk(), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("home/TMPGRP.DAT")));
}

}  // namespace
}  // namespace wx
