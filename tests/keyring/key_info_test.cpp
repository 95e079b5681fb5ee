#include "keyring/key_info.h"

#include "browser_fixture.h"
#include "keyring/fingerprint.h"
#include "keyring/key_browser.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

// The details window from (5, 10) to (75, 17 + extra user IDs), as the browser opens it.
class KeyInfoTest : public test::BrowserFixture {
 protected:
  KeyEntry& Only(const test::TestKey& k) {
    Load({k});
    return list[1];
  }
  void Show(KeyEntry& e, const std::string& keyring) {
    Play({Ch('q')});
    ShowKeyInfo(ui, keyring, e, 5, 10, 75, 17, colors.TitleColor, colors.BorderColor,
                colors.HighlightColor);
  }
};

TEST_F(KeyInfoTest, RowsOfTheWindow) {
  test::TestKey k("Fay <fay@example.org>", 1024, 0);
  k.trust = 0x87;
  KeyEntry& e = Only(k);
  Show(e, ring);
  EXPECT_EQ(windows.Count(), 0);
  // Places in the frame set, as used in these tests: 0 top left, 2 top right, 4 right side, 5
  // bottom left, 7 bottom right. ShownCh takes column then row, Shown a row and then its first and
  // last column.
  const FrameSet& f = FrameSetFor(4);
  EXPECT_EQ(ShownCh(5, 10), f[0]);
  EXPECT_EQ(ShownCh(75, 17), f[7]);
  EXPECT_NE(Shown(10, 5, 75).find("Key info"), std::string::npos);
  const std::string rows[] = {
      " UserID:      Fay <fay@example.org>",
      " Created on:  1970/01/01 00:00:00",
      " KeyID:       " + HexLong(e.KeyId),
      " Size:        1024 bits (Military grade)",
      " Key trust:   ultimate (key is also on secret keyring)",
  };
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(11 + i, 6, 5 + static_cast<int>(rows[i].size())), rows[i]) << i;
  KeyEntry copy = e;
  copy.Fingerprint.clear();
  ComputeFingerprint(ring, copy);
  ASSERT_EQ(copy.Fingerprint.size(), 49u);
  EXPECT_EQ(Shown(16, 6, 67), " Fingerprint:" + copy.Fingerprint);
  EXPECT_EQ(e.Fingerprint, copy.Fingerprint);  // kept in the entry
  EXPECT_EQ(ShownAttr(7, 11), colors.HighlightColor);
  EXPECT_TRUE(kbd.KeyWaiting());  // the closing key is the caller's to discard
}

// A version 4 key: its algorithm after the size, and 40 digits of SHA-1 in groups of four
// that end in the key ID, within the window.
TEST_F(KeyInfoTest, Version4KeyAlgorithmAndFingerprint) {
  using namespace fixtures;
  // The first number of the DSA body gives its size of 1024. Algorithm 99 is unknown, so its size
  // is shown as 0 and it is named by its number.
  struct Case {
    Bytes body;
    std::string size;
  } cases[] = {
      {V4RsaBody(2048, 0), " Size:        2048 bits, RSA"},
      {V4Body(17, 0, Mpi(1024) + Mpi(160) + Mpi(1023) + Mpi(1020)),
       " Size:        1024 bits (Military grade), DSA"},
      {V4Body(99, 0, RandomBytes(30)), " Size:        0 bits, algorithm 99"},
  };
  for (const Case& c : cases) {
    WriteFile(ring, V4PublicKey(c.body) + UserIdPacket("Vic <v@x>"));
    uint16_t count = ReadKeyring(ring, list, "2.6.2");
    ASSERT_EQ(count, 1);
    Show(list[1], ring);
    EXPECT_EQ(Shown(14, 6, 5 + static_cast<int>(c.size.size())), c.size);
    const std::string fp = list[1].Fingerprint;
    // Ten groups of a blank and four digits make 50, and one extra blank makes 51. Groups six to
    // ten thus start at 26, and the last two at 41.
    ASSERT_EQ(fp.size(), 51u);
    const std::string id = HexLong(list[1].KeyId);
    std::string last = id;  // the key ID's eight digits in two groups
    // The inner blank goes in first, while index 4 is still the middle of the eight digits.
    last.insert(4, 1, ' ');
    last.insert(0, 1, ' ');
    EXPECT_EQ(fp.substr(41), last);
    EXPECT_EQ(fp.substr(25, 2), "  ");  // two blanks after the fifth group, as gpg1 has it
    EXPECT_EQ(Shown(16, 6, 69), " Fingerprint:" + fp);
    EXPECT_EQ(ShownCh(75, 16), FrameSetFor(4)[4]);  // the frame is left whole
    ClearKeyList(list, count);
    kbd.FlushKeyboard();
  }
}

TEST_F(KeyInfoTest, WidthFollowsTheFirstUserId) {
  // From 5 to 75 there are 69 columns inside the frame, less 14 for the label: 55. A longer user
  // ID widens the window to 1 to 79, which leaves 77 - 14 = 63. From 64 on, 62 characters are
  // shown and the last column holds the arrow.
  struct Case {
    size_t length;
    int left, right;
    size_t shown;  // characters of the user ID on its row
    bool more;     // the ► after them
  } cases[] = {{55, 5, 75, 55, false},
               {56, 1, 79, 56, false},
               {63, 1, 79, 63, false},
               {64, 1, 79, 62, true},
               {70, 1, 79, 62, true}};
  for (const Case& c : cases) {
    std::string uid;
    for (size_t i = 0; i < c.length; ++i) uid += static_cast<char>('a' + i % 26);
    ClearKeyList(list, list.Count());
    KeyEntry& e = Only({uid});
    Show(e, ring);
    kbd.FlushKeyboard();
    const FrameSet& f = FrameSetFor(4);
    EXPECT_EQ(ShownCh(c.left, 10), f[0]) << c.length;
    EXPECT_EQ(ShownCh(c.right, 10), f[2]) << c.length;
    const int from = c.left + 1 + 14;
    EXPECT_EQ(Shown(11, from, from + static_cast<int>(c.shown) - 1), uid.substr(0, c.shown));
    if (c.more) {
      EXPECT_EQ(ShownCh(from + static_cast<int>(c.shown), 11), 16) << c.length;
    }
  }
}

TEST_F(KeyInfoTest, ExtraUserIdsMakeItTaller) {
  test::TestKey k("Main", 768, 699321600);  // 1992/02/29
  k.extra = {"Second", "Third"};
  KeyEntry& e = Only(k);
  Show(e, ring);
  EXPECT_EQ(Shown(12, 6, 25), std::string(14, ' ') + "Second");
  EXPECT_EQ(Shown(13, 6, 24), std::string(14, ' ') + "Third");
  // Two extra user IDs push the rows below them and the bottom edge down by two.
  EXPECT_EQ(Shown(14, 6, 38), " Created on:  1992/02/29 00:00:00");
  EXPECT_EQ(Shown(16, 6, 51), " Size:        768 bits (High commercial grade)");
  EXPECT_EQ(ShownCh(5, 19), FrameSetFor(4)[5]);  // 10 rows: 10 to 19
}

TEST_F(KeyInfoTest, RightButtonClosesAndAKeyringThatDoesNotOpenShowsNoFingerprint) {
  KeyEntry& e = Only({"Gus", 1000});
  term.Push(Press(2, 3, 3), at += 50);
  // Only the path leads nowhere, the entry is a loaded one: the other rows are filled from it, and
  // its fingerprint stays empty.
  ShowKeyInfo(ui, dir.File("gone.pgp"), e, 5, 10, 75, 17, colors.TitleColor, colors.BorderColor,
              colors.HighlightColor);
  EXPECT_EQ(Shown(16, 6, 30), " Fingerprint:" + std::string(12, ' '));
  EXPECT_EQ(Shown(15, 6, 31), " Key trust:   marginal    ");
  EXPECT_EQ(Shown(14, 6, 29), " Size:        1000 bits ");
  EXPECT_TRUE(e.Fingerprint.empty());
  EXPECT_FALSE(kbd.KeyWaiting());
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// A key of the Debian keyring (five user IDs, expired): the window grows upwards to hold
// its user IDs, status and subkeys; the long user IDs leave nothing of the list beside
// them.
TEST_F(KeyInfoTest, OpenPgpKeyWithItsSubkeys) {
  const std::string seed =
      std::string(WX_SOURCE_DIR) + "/tests/keyring/fuzz_seeds/debian-long-uid.gpg";
  fixtures::WriteFile(ring, fixtures::ReadFile(seed));
  // The list behind the window: a screen full of x.
  for (int y = 1; y <= ScreenRows; ++y) windows.FillCharsAt(1, y, ScreenCols, 'x', 7);
  ASSERT_EQ(ReadKeyring(ring, list, settings.PgpVersion), 1u);
  KeyEntry& e = list[1];
  EXPECT_EQ(e.UserId, "Thadeu Lima de Souza Cascardo (Debian) <cascardo@debian.org>");
  Show(e, ring);
  EXPECT_EQ(windows.Count(), 0);
  int top = 0;
  for (int y = 1; y <= ScreenRows && !top; ++y)
    if (Shown(y).find("Key info") != std::string::npos) top = y;
  ASSERT_GT(top, 0);
  const std::vector<std::string> rows = {
      " UserID:      Thadeu Lima de Souza Cascardo (Debian) <cascardo@debian.org>",
      "              Thadeu Lima de Souza Cascardo <cascardo@cascardo.info>",
      "              Thadeu Lima de Souza Cascardo <cascardo@holoscopio.com>",
      "              Thadeu Lima de Souza Cascardo <cascardo@minaslivre.org>",
      "              Thadeu Lima de Souza Cascardo <cascardo@cascardo.eti.br>",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = top + 1 + static_cast<int>(i);
    // Widened to columns 1-79: the text from column 2, blanks after it up to the frame.
    EXPECT_EQ(Shown(y, 2, 1 + static_cast<int>(rows[i].size())), rows[i]) << i;
    EXPECT_EQ(Shown(y, 2 + static_cast<int>(rows[i].size()), 78).find('x'), std::string::npos) << i;
  }
  EXPECT_TRUE(ShownSomewhere(" Status:      EXPIRED on 2023/03/26"));
}

// Another: three user IDs signed in the same second (the longest names the key), one
// revoked, and its subkey with its usage and expiry.
TEST_F(KeyInfoTest, RevokedUserIdsAndSubkeysMarked) {
  const std::string seed =
      std::string(WX_SOURCE_DIR) + "/tests/keyring/fuzz_seeds/debian-revoked-uid.gpg";
  fixtures::WriteFile(ring, fixtures::ReadFile(seed));
  ASSERT_EQ(ReadKeyring(ring, list, settings.PgpVersion), 1u);
  KeyEntry& e = list[1];
  EXPECT_EQ(e.UserId, "Martin Gerhard Loschwitz <m.loschwitz@openstack-dach.org>");
  Show(e, ring);
  EXPECT_TRUE(ShownSomewhere(
      "              Martin Gerhard Loschwitz <m.loschwitz@syseleven.de> [revoked]"));
  EXPECT_TRUE(ShownSomewhere(" Subkeys:     A96D7D63 RSA 4096 e 2014/09/15 expired 2022/03/19"));
  EXPECT_TRUE(ShownSomewhere(" Status:      EXPIRED on 2022/03/19"));
}

}  // namespace
}  // namespace wx
