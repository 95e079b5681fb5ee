// UTF-8 user IDs of OpenPGP keys on the keyring screens: in their own characters, a
// double-width name in two cells a character, never past its column or the frame; control
// characters as "?". PGP 2.x user IDs keep the code page 437 cells they always had.
#include "keyring/key_info.h"
#include "keyring/keyring_viewer.h"

#include "browser_fixture.h"
#include "platform/screen_buffer.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

constexpr int PickListTop = 10, PickBottom = 22;
constexpr int ViewListTop = 6, ViewBottom = 25;

const std::string Latin = "J\xC3\xBCrgen M\xC3\xBCller <j@example.de>";       // Jürgen Müller
const std::string Cyrillic = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD <ivan@example.ru>";  // Иван
// 山田太郎 (four double-width characters) and a long tail.
const std::string Cjk = "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>";
const std::string Control = "Mallory \xC3\xA9\x1B[31m\xC2\x9Bx";  // an escape and a C1 byte

class UnicodeUserIdTest : public test::BrowserFixture {
 protected:
  // A version 4 key with the user ID, then an old PGP 2.x one.
  KeyNumber LoadV4(const std::string& uid, const std::string& pgp2Uid = "Old \x94 key") {
    fixtures::Bytes bytes = fixtures::V4PublicKey(fixtures::V4RsaBody()) + fixtures::UserIdPacket(uid);
    bytes += test::RingBytes({{pgp2Uid}});
    fixtures::WriteFile(ring, bytes);
    return ReadKeyring(ring, list, settings.PgpVersion);
  }
  // The characters of cells x1..x2 of row y, the right half of a wide one left out.
  std::u32string Cells(int y, int x1, int x2) const {
    std::u32string s;
    for (const char32_t ch : ShownChars(y, x1, x2))
      if (ch != WideTail) s.push_back(ch);
    return s;
  }
};

struct Case {
  const std::string* Raw;
  std::u32string Shown;  // from the user ID's first column
};

const std::vector<Case> Cases = {
    {&Latin, U"J\u00FCrgen M\u00FCller <j@example.de>"},
    {&Cyrillic, U"\u0418\u0432\u0430\u043D <ivan@example.ru>"},
    {&Cjk, U"\u5C71\u7530\u592A\u90CE <taro@example.jp>"},
    {&Control, U"Mallory \u00E9?[31m?x"},
};

// The search holds the characters typed, shows them in the top edge and matches the
// user ID's own characters: a Latin search on a PGP 2.x ring as before, a Cyrillic or an
// accented one (typed in code page 437 or not) on a UTF-8 user ID, without case.
TEST_F(UnicodeUserIdTest, SearchTypedInAnyScript) {
  const auto other = [](char32_t ch) {
    InputEvent e = InputEvent::Key(key::OtherChar);
    e.Unicode = ch;
    return e;
  };
  struct SearchCase {
    const char* name;
    const std::string* v4Uid;  // after the PGP 2.x keys; none: PGP 2.x keys only
    std::vector<InputEvent> typed;
    int32_t found;
    std::u32string title;  // from column 3 of the top edge
  } cases[] = {
      {"Latin on PGP 2.x", nullptr, {Ch('s'), Ch('m')}, 5, U"SM"},
      {"Latin on PGP 2.x, no match", nullptr, {Ch('b'), Ch('x')}, 3, U"BX"},
      {"Cyrillic lower case", &Cyrillic, {other(U'\u0438'), other(U'\u0432')}, 7, U"\u0438\u0432"},
      {"Cyrillic upper case", &Cyrillic, {other(U'\u0418'), other(U'\u0412')}, 7, U"\u0418\u0412"},
      {"accented, code page 437", &Latin, {Ch('j'), Ch('\x81')}, 7, U"J\u00FC"},
      {"accented capital", &Latin, {Ch('j'), Ch('\x9A')}, 7, U"J\u00DC"},
  };
  constexpr int TopEdge = 8;
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearKeyList(list, list.Count());
    fixtures::Bytes bytes =
        test::RingBytes({{"Alice"}, {"Smith"}, {"bob"}, {"Sam"}, {"smolensky"}, {"Jones"}});
    if (c.v4Uid) bytes += fixtures::V4PublicKey(fixtures::V4RsaBody()) + fixtures::UserIdPacket(*c.v4Uid);
    fixtures::WriteFile(ring, bytes);
    const KeyNumber count = ReadKeyring(ring, list, settings.PgpVersion);
    ASSERT_EQ(count, c.v4Uid ? 7u : 6u);
    std::vector<InputEvent> keys = c.typed;
    keys.push_back(K(key::Enter));
    Play(keys);
    EXPECT_EQ(Pick(count), c.found);
    EXPECT_EQ(ShownChars(TopEdge, 3, 3 + static_cast<int>(c.title.size())), c.title + U"\u2500");
  }
}

TEST_F(UnicodeUserIdTest, PickListRowAndBottomEdge) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(*c.Raw);
    ClearKeyList(list, list.Count());
    const KeyNumber count = LoadV4(*c.Raw);
    ASSERT_EQ(count, 2u);
    Play({K(key::Esc)});
    Pick(count);
    const std::u32string row = Cells(PickListTop, 29, 79);
    EXPECT_EQ(row.substr(0, c.Shown.size()), c.Shown);
    EXPECT_EQ(ShownCh(80, PickListTop), 179);  // the frame stands
    EXPECT_EQ(Cells(PickBottom, 20, 66).substr(0, c.Shown.size()), c.Shown);
    EXPECT_EQ(ShownCh(67, PickBottom), 0xC3);
    // The PGP 2.x key's row and bytes are as they always were.
    EXPECT_EQ(Shown(PickListTop + 1, 29, 40), "Old \x94 key" + std::string(3, ' '));
  }
}

// A double-width name that reaches the end of its column is cut before the character that
// would not fit whole: a blank in its place, the frame untouched.
TEST_F(UnicodeUserIdTest, WideCharactersNeverBreakAColumnOrTheFrame) {
  std::string uid;
  for (int i = 0; i < 40; ++i) uid += "\xE5\xB1\xB1";  // 山 x 40: 80 cells
  LoadV4(uid);
  Play({K(key::Esc)});
  Pick(2);
  // Pick row: user ID from column 29 to 79 (51 cells): 25 whole characters and a blank.
  const std::u32string row = ShownChars(PickListTop, 29, 79);
  EXPECT_EQ(row[0], U'\u5C71');
  EXPECT_EQ(row[1], WideTail);
  EXPECT_EQ(row[49], WideTail);
  EXPECT_EQ(row[50], U' ');
  EXPECT_EQ(ShownCh(80, PickListTop), 179);
  // The bottom edge: 47 cells, 23 characters and a blank, then the frame's tee.
  const std::u32string bottom = ShownChars(PickBottom, 20, 67);
  EXPECT_EQ(bottom[45], WideTail);
  EXPECT_EQ(bottom[46], U' ');
  EXPECT_EQ(ShownCh(67, PickBottom), 0xC3);
}

TEST_F(UnicodeUserIdTest, KeyringViewerRowAndBottomEdge) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(*c.Raw);
    ClearKeyList(list, list.Count());
    LoadV4(*c.Raw);
    ClearKeyList(list, list.Count());
    Play({K(key::Esc)});
    ViewKeyringRequest r;
    r.KeyringName = ring;
    r.Colors = BrowserColors::From(colors);
    ViewKeyring(ui, settings, env, keyring, r);
    const std::u32string row = Cells(ViewListTop, 33, 79);
    EXPECT_EQ(row.substr(0, c.Shown.size()), c.Shown);
    EXPECT_EQ(Cells(ViewBottom, 19, 65).substr(0, c.Shown.size()), c.Shown);
    EXPECT_EQ(Shown(ViewListTop + 1, 33, 44), "Old \x94 key" + std::string(3, ' '));
  }
}

// The details window of an OpenPGP key (one a test: the window waits for a key): the user
// ID whole in its characters, or cut to the window with an ellipsis.
class UnicodeDetailsTest : public UnicodeUserIdTest {
 protected:
  // The UserID row's cells after its label, and the row.
  std::u32string Details(const std::string& raw, int& row) {
    LoadV4(raw);
    StopWaiting([&] {
      ShowKeyInfo(ui, ring, list[1], 5, 10, 75, 17, colors.TitleColor, colors.BorderColor,
                  colors.HighlightColor);
    });
    row = 0;
    for (int r = 1; r <= ScreenRows && !row; ++r)
      if (Shown(r).find(" UserID:      ") != std::string::npos) row = r;
    if (row == 0) return {};
    from_ = static_cast<int>(Shown(row).find(" UserID:      ")) + 1 + 14;
    return ShownChars(row, from_, 80);
  }
  int from_ = 0;
};

TEST_F(UnicodeDetailsTest, Cyrillic) {
  int row = 0;
  const std::u32string shown = Details(Cyrillic, row);
  EXPECT_EQ(shown.substr(0, 22), U"\u0418\u0432\u0430\u043D <ivan@example.ru>");
}

TEST_F(UnicodeDetailsTest, DoubleWidth) {
  int row = 0;
  const std::u32string shown = Details(Cjk, row);
  // Built one character at a time: GCC 12 at -O3 warns falsely of -Wrestrict on a chain of +.
  std::u32string expected;
  for (const char32_t c : {U'\u5C71', U'\u7530', U'\u592A', U'\u90CE'}) {
    expected.push_back(c);
    expected.push_back(WideTail);
  }
  expected.push_back(U' ');
  EXPECT_EQ(shown.substr(0, 9), expected);
}

TEST_F(UnicodeDetailsTest, CutWithAnEllipsis) {
  std::string raw = Cjk;
  for (int i = 0; i < 30; ++i) raw += "\xE7\x94\xB0";  // 田 x 30
  int row = 0;
  const std::u32string shown = Details(raw, row);
  ASSERT_GT(row, 0);
  // Widened to columns 1-79: the user ID to column 78, its last cell the ellipsis after
  // the last double-width character that fits whole, the frame at 79.
  ASSERT_EQ(from_, 16);
  EXPECT_EQ(shown[78 - from_], U'\u2026');
  EXPECT_EQ(shown[77 - from_], WideTail);
  EXPECT_EQ(ShownCh(79, row), ShownCh(79, row + 1));  // the frame's side goes on
}

}  // namespace
}  // namespace wx
