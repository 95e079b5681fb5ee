#include <algorithm>

#include "browser_fixture.h"
#include "keyring/browser_boxes.h"
#include "keyring/key_sort.h"
#include "doubles/test_terminal.h"

namespace wx {
namespace {

// The pick list from (1, 8) to (80, 22): window row r is screen row 7 + r.
constexpr int ListTop = 10, Bottom = 22, TopEdge = 8;

class PickKeyTest : public test::BrowserFixture {};

TEST_F(PickKeyTest, FiveKeysLayoutAndMoves) {
  const uint16_t count = Load(test::NumberedKeys(5));
  ASSERT_EQ(count, 5);
  Play({K(key::Down), K(key::End), K(key::Down), K(key::Esc)});
  EXPECT_EQ(Pick(count), -1);
  // Five rows, the fifth current; no scroll marks.
  for (uint16_t i = 1; i <= 5; ++i) EXPECT_EQ(Shown(ListTop - 1 + i, 2, 79), PickRow(i)) << i;
  EXPECT_EQ(ShownAttr(2, ListTop + 4), colors.BarColor);
  EXPECT_EQ(ShownAttr(5, ListTop + 4), colors.BarColor);
  EXPECT_EQ(ShownAttr(5, ListTop), colors.NormalColor);
  EXPECT_EQ(Shown(ListTop + 5, 2, 79), std::string(78, ' '));
  for (int y = ListTop; y <= ListTop + 3; ++y) EXPECT_EQ(ShownCh(80, y), 179) << y;
  EXPECT_EQ(Shown(TopEdge + 1, 2, 75),
            "  Size KeyId    Date       User ID" + std::string(40, ' '));
  EXPECT_EQ(Shown(Bottom, 4, 12), "[5 Keys]\xC4");
  EXPECT_EQ(ShownCh(19, Bottom), 0xB4);
  EXPECT_EQ(Shown(Bottom, 20, 66), "Key 5" + std::string(42, ' '));
  EXPECT_EQ(ShownAttr(20, Bottom), colors.HighlightColor);
  EXPECT_EQ(ShownAttr(30, Bottom), colors.BorderColor);
  EXPECT_EQ(ShownCh(67, Bottom), 0xC3);
  EXPECT_EQ(Shown(Bottom, 70, 76), "F1\xFAHelp");
  EXPECT_EQ(Shown(TopEdge, 75, 79), "[0]\xC4\xC4");

  // Down from the fifth changes nothing; Enter gives the key under the bar.
  Play({K(key::End), K(key::Down), K(key::Down), K(key::Enter)});
  EXPECT_EQ(Pick(count), 5);
  Play({K(key::Down), K(key::Down), K(key::Up), K(key::Enter)});
  EXPECT_EQ(Pick(count), 2);
  Play({K(key::Enter)});
  EXPECT_EQ(Pick(count, 4), 4);
}

TEST_F(PickKeyTest, KeyCounterForOneKey) {
  Load({{"Only <only@example.org>"}});
  Play({K(key::Esc)});
  EXPECT_EQ(Pick(1), -1);
  EXPECT_EQ(Shown(Bottom, 4, 10), "[1 Key]");
}

// 40 keys in 11 rows: paging, End, and the scroll marks that come and go with the cursor.
TEST_F(PickKeyTest, FortyKeysPagesAndMarks) {
  const uint16_t count = Load(test::NumberedKeys(40));
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t top, cursor;
    bool upper, lower;  // marks shown
  } cases[] = {
      {{}, 1, 1, false, true},
      {{key::PgDn}, 12, 12, true, true},
      {{key::PgDn, key::PgDn}, 23, 23, true, true},
      {{key::PgDn, key::PgDn, key::PgDn}, 30, 34, true, true},
      {{key::PgDn, key::PgDn, key::PgDn, key::PgDn}, 30, 40, true, false},
      {{key::End}, 30, 40, true, false},
      {{key::End, key::PgUp}, 19, 29, true, true},
      {{key::End, key::Home}, 1, 1, false, true},
      {{key::Down, key::Up}, 1, 1, false, true},
      {{key::End, key::Up}, 30, 39, true, true},
      {{key::PgDn, key::Up}, 11, 11, true, true},  // Up on the top row scrolls
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events;
    for (uint16_t k : c.keys) events.push_back(K(k));
    events.push_back(K(key::Enter));
    Play(events);
    EXPECT_EQ(Pick(count), c.cursor) << c.keys.size() << " keys";
    std::string first = Shown(ListTop, 2, 79);
    for (uint16_t i = 1; i <= 40; ++i)
      if (PickRow(i) == first) {
        EXPECT_EQ(i, c.top) << c.keys.size() << " keys";
      }
    EXPECT_EQ(ShownAttr(5, ListTop + c.cursor - c.top), colors.BarColor);
    EXPECT_EQ(ShownCh(80, 10), c.upper ? 24 : 179);
    EXPECT_EQ(ShownCh(80, 11), c.upper ? 30 : 179);
    EXPECT_EQ(ShownCh(80, 19), c.lower ? 31 : 179);
    EXPECT_EQ(ShownCh(80, 20), c.lower ? 25 : 179);
    if (c.upper) {
      EXPECT_EQ(ShownAttr(80, 10), colors.TitleColor);
    }
  }
}

TEST_F(PickKeyTest, IncrementalSearch) {
  Load({{"Alice"}, {"Smith"}, {"bob"}, {"Sam"}, {"smolensky"}, {"Smyth"}});
  // s finds Smith (2); m then looks after it and finds smolensky (5), not Smith itself.
  Play({Ch('s'), Ch('m'), K(key::Enter)});
  EXPECT_EQ(Pick(6), 5);
  EXPECT_EQ(Shown(TopEdge, 3, 4), "SM");
  EXPECT_EQ(ShownAttr(3, TopEdge), colors.HighlightColor);
  Play({Ch('S'), K(key::Enter)});
  EXPECT_EQ(Pick(6), 2);
  // No match: only the text changes.
  Play({Ch('b'), Ch('x'), K(key::Enter)});
  EXPECT_EQ(Pick(6), 3);
  EXPECT_EQ(Shown(TopEdge, 3, 5), "BX\xC4");
  // A movement key clears the text; the next letter searches from key 1 again.
  Play({Ch('s'), K(key::Down), Ch('a'), K(key::Enter)});
  EXPECT_EQ(Pick(6), 1);
  EXPECT_EQ(Shown(TopEdge, 3, 12), "A" + std::string(9, '\xC4'));
  // "." clears it too; Backspace takes the last letter away.
  Play({Ch('s'), Ch('m'), K(key::Backspace), K(key::Esc)});
  Pick(6);
  EXPECT_EQ(Shown(TopEdge, 3, 5), "S\xC4\xC4");
  Play({Ch('s'), Ch('.'), K(key::Esc)});
  Pick(6);
  EXPECT_EQ(Shown(TopEdge, 3, 12), std::string(10, '\xC4'));
}

// A centred title that reaches into the search field's columns is whole again once the
// search text goes, whichever key clears it.
TEST_F(PickKeyTest, LongTitleKeptWholeWhenTheSearchClears) {
  const uint16_t count = Load({{"Alice"}, {"Smith"}});
  const std::string title = "Choose recipient(s) [/tmp/wendax-test.q1w2e3/pgp/pubring.pgp]";
  ASSERT_GT(title.size(), 56u);
  ASSERT_LE(title.size(), 63u);
  const int start = 1 + (80 - static_cast<int>(title.size())) / 2;
  ASSERT_LE(start, 12);  // under the search field
  for (const std::vector<InputEvent>& clear :
       {std::vector<InputEvent>{Ch('.')}, {K(key::Down)}, {K(key::Backspace)}, {Ch(' ')}}) {
    std::vector<InputEvent> events{Ch('s')};
    events.insert(events.end(), clear.begin(), clear.end());
    events.push_back(K(key::Esc));
    Play(events);
    PickKeyRequest r;
    r.KeyringName = ring;
    r.Rows = PickRows(count);
    r.Count = count;
    r.Colors = BrowserColors::From(colors);
    r.Title = title;
    EXPECT_EQ(PickKey(ui, settings, env, keyring, r), -1);
    EXPECT_EQ(Shown(TopEdge, 2, start - 1), std::string(static_cast<size_t>(start - 2), '\xC4'));
    EXPECT_EQ(Shown(TopEdge, start, start + static_cast<int>(title.size()) - 1), title);
    for (int x = start; x < start + static_cast<int>(title.size()); ++x)
      EXPECT_EQ(ShownAttr(x, TopEdge), colors.TitleColor) << x;
    EXPECT_EQ(ShownAttr(2, TopEdge), colors.BorderColor);
  }
}

// While the search text would reach the title, it stands whole, one cell of the frame
// after it, then the title cut to the room left with "…" at the title's own last column.
TEST_F(PickKeyTest, ATitleTheSearchReachesIsCutToTheRoomLeft) {
  const uint16_t count = Load({{"Alice"}, {"Smith"}});
  const std::string title = "Choose recipient(s) [/tmp/wendax-test.q1w2e3/pgp/pubring.pgp]";
  const int start = 1 + (80 - static_cast<int>(title.size())) / 2;
  const int last = start + static_cast<int>(title.size()) - 1;
  for (const int letters : {1, start - 4, start - 3, 10}) {
    SCOPED_TRACE(letters);
    std::vector<InputEvent> events(static_cast<size_t>(letters), Ch('x'));
    events.push_back(K(key::Esc));
    Play(events);
    PickKeyRequest r;
    r.KeyringName = ring;
    r.Rows = PickRows(count);
    r.Count = count;
    r.Colors = BrowserColors::From(colors);
    r.Title = title;
    EXPECT_EQ(PickKey(ui, settings, env, keyring, r), -1);
    const int searchEnd = 2 + letters;
    EXPECT_EQ(Shown(TopEdge, 3, searchEnd), std::string(static_cast<size_t>(letters), 'X'));
    EXPECT_EQ(ShownAttr(searchEnd, TopEdge), colors.HighlightColor);
    if (searchEnd + 1 < start) {  // no overlap: the title as it stands
      EXPECT_EQ(Shown(TopEdge, start, last), title);
      continue;
    }
    const int from = searchEnd + 2;
    EXPECT_EQ(Shown(TopEdge, searchEnd + 1, searchEnd + 1), "\xC4");
    EXPECT_EQ(ShownAttr(searchEnd + 1, TopEdge), colors.BorderColor);
    EXPECT_EQ(Shown(TopEdge, from, last - 1), title.substr(0, static_cast<size_t>(last - from)));
    EXPECT_EQ(ShownChars(TopEdge, last, last), U"\u2026");
    EXPECT_EQ(ShownAttr(from, TopEdge), colors.TitleColor);
    EXPECT_EQ(Shown(TopEdge, last + 1, last + 1), "\xC4");
  }
}

TEST_F(PickKeyTest, SearchStopsAtTenLetters) {
  Load({{"ABCDEFGHIJKLM"}, {"ABCDEFGHIJX"}});
  Play({Ch('a'), Ch('b'), Ch('c'), Ch('d'), Ch('e'), Ch('f'), Ch('g'), Ch('h'), Ch('i'), Ch('j'),
        Ch('k'), K(key::Esc)});
  Pick(2);
  EXPECT_EQ(Shown(TopEdge, 3, 13), "ABCDEFGHIJ\xC4");
}

// Alt-S steps User ID -> Size -> KeyId -> Date -> User ID, marks the label of each, and
// tags stay on their keys.
TEST_F(PickKeyTest, SortColumnsInTurnWithTagsKept) {
  const uint16_t count = Load(test::NumberedKeys(12));
  tags.SetTag(3, true);  // "Key 3"
  tags.SetTag(7, true);
  struct Step {
    SortColumn column;
    int labelCol;
    const char* label;
  } steps[] = {{SortSize, 4, "Size"},
               {SortKeyId, 9, "KeyId"},
               {SortDate, 18, "Date"},
               {SortUserId, 29, "User ID"}};
  for (int n = 1; n <= 4; ++n) {
    std::vector<InputEvent> events(static_cast<size_t>(n), K(key::Alt('S')));
    events.push_back(K(key::Esc));
    Play(events);
    Pick(count);
    const Step& s = steps[n - 1];
    for (uint16_t i = 1; i < count; ++i)
      EXPECT_FALSE(KeyLess(list[i + 1], list[i], s.column)) << n << " " << i;
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(ShownAttr(steps[j].labelCol, TopEdge + 1),
                j == n - 1 ? colors.HighlightColor : colors.TitleColor)
          << n << " " << steps[j].label;
    EXPECT_EQ(Shown(TopEdge + 1, s.labelCol, s.labelCol + int(strlen(s.label)) - 1), s.label);
    for (uint16_t i = 1; i <= count; ++i) {
      const bool shouldBe = list[i].UserId == "Key 3" || list[i].UserId == "Key 7";
      EXPECT_EQ(tags.IsTagged(i), shouldBe) << n << " " << list[i].UserId;
    }
    // Put the list back in file order for the next round.
    ClearKeyList(list, count);
    ReadKeyring(ring, list, settings.PgpVersion);
    tags.ClearAll();
    tags.SetTag(3, true);
    tags.SetTag(7, true);
  }
}

TEST_F(PickKeyTest, TagKeysAndCounter) {
  const uint16_t count = Load(test::NumberedKeys(100));
  for (uint16_t n : {5, 50, 99}) tags.SetTag(n, true);
  Play({Ch('*'), K(key::Esc)});
  Pick(count);
  EXPECT_EQ(Shown(TopEdge, 75, 79), "[97]\xC4");
  for (uint16_t n = 1; n <= 100; ++n) EXPECT_EQ(tags.IsTagged(n), n != 5 && n != 50 && n != 99);
  EXPECT_FALSE(tags.IsTagged(101));

  Play({Ch('+'), K(key::Esc)});
  Pick(count);
  EXPECT_EQ(Shown(TopEdge, 75, 79), "[100]");
  // From three digits back to one: nothing of the longer number is left.
  Play({Ch('-'), K(key::Esc)});
  Pick(count);
  EXPECT_EQ(Shown(TopEdge, 75, 79), "[0]\xC4\xC4");
  EXPECT_FALSE(tags.IsTagged(1));

  // Space toggles the current key's tag and moves down; the mark shows on the row.
  Play({Ch(' '), Ch(' '), Ch(' '), K(key::Up), K(key::Up), Ch(' '), K(key::Esc)});
  Pick(count);
  EXPECT_TRUE(tags.IsTagged(1));
  EXPECT_FALSE(tags.IsTagged(2));  // tagged and untagged again
  EXPECT_TRUE(tags.IsTagged(3));
  EXPECT_EQ(Shown(TopEdge, 75, 79), "[2]\xC4\xC4");
  EXPECT_EQ(Shown(ListTop, 2, 79), PickRow(1, true));
  EXPECT_EQ(ShownAttr(2, ListTop), colors.HighlightColor);
  EXPECT_EQ(Shown(ListTop + 1, 2, 79), PickRow(2));
  EXPECT_EQ(Shown(ListTop + 2, 2, 79), PickRow(3, true));
  EXPECT_EQ(ShownAttr(2, ListTop + 2), colors.BarColor);  // the mark in the bar
}

TEST_F(PickKeyTest, TagsAlreadySetAreCountedWhenItOpens) {
  const uint16_t count = Load(test::NumberedKeys(20));
  for (uint16_t n : {2, 4, 25}) tags.SetTag(n, true);  // 25 is not in the list
  Play({K(key::Esc)});
  Pick(count);
  EXPECT_EQ(Shown(TopEdge, 75, 78), "[2]\xC4");
}

TEST_F(PickKeyTest, NoTaggingSpaceOnlyClearsTheSearch) {
  const uint16_t count = Load({{"Sam"}, {"Sid"}, {"Tom"}});
  Play({Ch('s'), Ch(' '), K(key::Enter)});
  EXPECT_EQ(Pick(count, 1, true), 1);
  EXPECT_FALSE(tags.IsTagged(1));
  EXPECT_EQ(Shown(TopEdge, 3, 12), std::string(10, '\xC4'));
  EXPECT_EQ(Shown(TopEdge, 75, 78), "[0]\xC4");
  // "+" still tags with NoTagging.
  Play({Ch('+'), K(key::Enter)});
  Pick(count, 1, true);
  EXPECT_TRUE(tags.IsTagged(3));
}

TEST_F(PickKeyTest, LongUserIdInRowAndBottomEdge) {
  std::string uid;
  for (int i = 0; i < 80; ++i) uid += static_cast<char>('A' + i % 26);
  Load({{uid}});
  Play({K(key::Esc)});
  Pick(1);
  EXPECT_EQ(Shown(ListTop, 29, 79), uid.substr(0, 51));
  EXPECT_EQ(ShownCh(80, ListTop), 179);
  EXPECT_EQ(Shown(Bottom, 20, 67), uid.substr(0, 47) + "\xC3");
}

TEST_F(PickKeyTest, EscAndRightClickGiveMinusOne) {
  const uint16_t count = Load(test::NumberedKeys(3));
  Play({K(key::Down), K(key::Esc)});
  EXPECT_EQ(Pick(count), -1);
  Play({K(key::Down), Press(2, 30, 12), Release(2, 30, 12)});
  EXPECT_EQ(Pick(count), -1);
  EXPECT_EQ(term.Pending(), 0u);  // it waited for the release
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_TRUE(con.CursorVisible());
}

TEST_F(PickKeyTest, MouseOnRowsAndMarks) {
  const uint16_t count = Load(test::NumberedKeys(30));
  // A click on the third list row picks the key there (mouse rows count from 0).
  // The list ends on the press; like its callers, the test waits for the release.
  Play({Press(1, 40, ListTop + 1), Release(1, 40, ListTop + 1)});
  EXPECT_EQ(Pick(count), 3);
  mouse.MouseClicked();
  Play({K(key::PgDn), Press(1, 5, ListTop), Release(1, 5, ListTop)});
  EXPECT_EQ(Pick(count), 13);
  mouse.MouseClicked();
  // The marks: ▼ is End, ↓ is Down, ▲ Home, ↑ Up.
  Click(1, 79, 18);
  Play({K(key::Enter)});
  EXPECT_EQ(Pick(count), 30);
  Click(1, 79, 19);
  Play({K(key::Enter)});
  EXPECT_EQ(Pick(count), 2);
  Play({K(key::End)});
  Click(1, 79, 10);
  Play({K(key::Enter)});
  EXPECT_EQ(Pick(count), 1);
  Play({K(key::End)});
  Click(1, 79, 9);
  Play({K(key::Enter)});
  EXPECT_EQ(Pick(count), 29);
  // Held down, ↓ keeps scrolling until it is let go.
  term.Push(Press(1, 79, 19), at += 50);
  term.Push(Release(1, 79, 19), at += 45);
  Play({K(key::Enter)});
  EXPECT_GT(Pick(count), 3);
}

TEST_F(PickKeyTest, ClickBelowTheLastKeyDoesNothing) {
  const uint16_t count = Load(test::NumberedKeys(4));
  Play({Press(1, 40, ListTop + 4), Release(1, 40, ListTop + 4), K(key::Down), K(key::Enter)});
  EXPECT_EQ(Pick(count), 2);
}

TEST_F(PickKeyTest, EmptyListShowsItselfAndGivesNoKey) {
  Play({K(key::Down), K(key::End), Ch(' '), K(key::Alt('I')), K(key::Alt('E')), Ch('*'),
        K(key::Alt('S')), Ch('a'), K(key::Enter)});
  EXPECT_EQ(Pick(0), -1);
  EXPECT_EQ(term.Pending(), 0u);
  EXPECT_EQ(Shown(15, 30, 50), "*** NO KEYS FOUND ***");
  EXPECT_EQ(Shown(Bottom, 4, 11), "[0 Keys]");
  EXPECT_EQ(Shown(Bottom, 20, 66), std::string(47, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir.File("key.asc")));
  Play({Press(1, 40, ListTop), Release(1, 40, ListTop), K(key::Esc)});
  EXPECT_EQ(Pick(0), -1);
}

TEST_F(PickKeyTest, AltEExtractsTheCurrentKeyAndSaysSo) {
  std::string uid = "Fifty characters of user ID, more than the box has";
  const uint16_t count = Load({{"Other"}, {uid}});
  Play({K(key::Down), K(key::Alt('E')), Ch('x'), K(key::Enter)});
  EXPECT_EQ(Pick(count), 2);
  const std::string asc = fixtures::ReadFile(dir.File("key.asc"));
  EXPECT_TRUE(asc.starts_with("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.2\r\n"));
  EXPECT_GT(fixtures::ReadFile(dir.File("key.pgp")).size(), 100u);
  // The notice was up when x closed it; x did not reach the list.
  EXPECT_EQ(term.Pending(), 0u);
}

TEST_F(PickKeyTest, NoticeTextOfAnExtraction) {
  const uint16_t count = Load({{"Bob <bob@example.org>"}});
  Play({K(key::Alt('E')), K(key::Esc)});
  // The Esc closes the notice; the list then waits for more.
  Play({K(key::Esc)});
  Pick(count);
  EXPECT_EQ(windows.Count(), 0);
  // The screen before the second Esc shows the list again; the one before the first the
  // notice: run it again stopping at the notice.
  Play({K(key::Alt('E'))});
  StopWaiting([&] { Pick(count); });
  EXPECT_TRUE(ShownSomewhere("Extracted key \"Bob <bob@example.org>\" to key.asc"));
}

TEST_F(PickKeyTest, AltEOnASecretKeyDoesNothing) {
  const uint16_t count = Load({{"Secret", 1024, 700000000, true}});
  Play({K(key::Alt('E')), K(key::Enter)});
  EXPECT_EQ(Pick(count), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("key.asc")));
}

TEST_F(PickKeyTest, DetailsOnAltIClosedByARightClickLeaveTheListOpen) {
  const uint16_t count = Load({{"Carol <carol@example.org>", 768}});
  Play({K(key::Alt('I')), Press(2, 10, 12), Release(2, 10, 12), K(key::Enter)});
  EXPECT_EQ(Pick(count), 1);
  Play({K(key::Alt('I'))});
  StopWaiting([&] { Pick(count); });
  EXPECT_TRUE(ShownSomewhere(" Size:        768 bits (High commercial grade)"));
}

TEST_F(PickKeyTest, HelpBoxOnF1) {
  const uint16_t count = Load(test::NumberedKeys(2));
  Play({K(key::F1), K(key::Esc), K(key::Down), K(key::Enter)});
  EXPECT_EQ(Pick(count), 2);  // the key that closed the help was discarded
  Play({K(key::F1)});
  StopWaiting([&] { Pick(count); });
  EXPECT_EQ(Shown(11, 21, 34), " Esc   - Abort");
  EXPECT_EQ(Shown(15, 21, 59), " Alt-S - Sort on Size/KeyId/Date/UserID");
  EXPECT_EQ(Shown(17, 36, 46), "Press a key");
}

// More keys than 16-bit numbers reach: every one is shown, picked and tagged by its number.
TEST_F(PickKeyTest, ListsOfMoreThan65535Keys) {
  std::vector<test::TestKey> keys(70000, test::TestKey{"K"});
  keys.back().uid = "Last";
  const KeyNumber count = Load(keys);
  ASSERT_EQ(count, 70000u);
  Play({K(key::End), Ch(' '), K(key::Up), K(key::Enter)});
  EXPECT_EQ(Pick(count), 69999);
  EXPECT_TRUE(tags.IsTagged(70000));
  EXPECT_FALSE(tags.IsTagged(69999));
  Play({Ch('+')});
  StopWaiting([&] { Pick(count, 70000); });
  EXPECT_TRUE(ShownSomewhere("[70000 Keys]"));
  EXPECT_TRUE(ShownSomewhere("[70000]"));  // the tag counter after "+"
  EXPECT_TRUE(ShownSomewhere("Last"));
}

TEST_F(PickKeyTest, SelectUserIdSetsMyNameFromTheSecretKeyring) {
  WriteRing({{"First <a@b>", 1024, 1, true}, {"Second <c@d>", 1024, 2, true}}, "SECRING.PGP");
  env.MyName = " ";
  Play({K(key::Down), Ch(' '), K(key::Enter)});
  SelectUserId(ui, settings, env, keyring);
  EXPECT_EQ(env.MyName, "Second <c@d>");  // Space neither tagged nor moved
  EXPECT_FALSE(tags.IsTagged(2));
  EXPECT_EQ(list.Count(), 0);
  Play({K(key::Esc)});
  SelectUserId(ui, settings, env, keyring);
  EXPECT_EQ(env.MyName, "Second <c@d>");
  EXPECT_EQ(list.Count(), 0);
  StopWaiting([&] { SelectUserId(ui, settings, env, keyring); });
  EXPECT_NE(Shown(TopEdge).find("Select User-ID"), std::string::npos);
  EXPECT_EQ(Shown(Bottom, 4, 11), "[2 Keys]");
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The notice box: centred, two columns wider for an odd length, its key discarded.
TEST_F(PickKeyTest, NoticeBoxGeometry) {
  struct Case {
    std::string text;
    int left, right;
  } cases[] = {{"Extracted 3 keys to tmpkeys.asc", 24, 58},
               {"Extracted 10 keys to tmpkeys.asc", 23, 58}};
  for (const Case& c : cases) {
    Play({Ch('k')});
    ShowNotice(ui, c.text);
    EXPECT_EQ(ShownCh(c.left, 11), 0xDA) << c.text;  // frame set 1 corners
    EXPECT_EQ(ShownCh(c.right, 11), 0xBF) << c.text;
    EXPECT_EQ(ShownAttr(c.left, 11), 0x19);
    EXPECT_EQ(Shown(12, c.left + 2, c.left + 1 + static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(ShownAttr(c.left + 2, 12), 0x1E);
    const int prompt = c.left - 1 + static_cast<int>(c.text.size()) / 2 - 3;
    EXPECT_EQ(Shown(13, prompt, prompt + 10), "Press a key");
    EXPECT_FALSE(kbd.KeyWaiting());
    EXPECT_EQ(windows.Count(), 0);
  }
}

}  // namespace
}  // namespace wx
