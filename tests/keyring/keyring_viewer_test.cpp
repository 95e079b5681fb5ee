#include <sys/stat.h>

#include <filesystem>

#include "keyring/keyring_viewer.h"

#include "browser_fixture.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

// The viewer from (1, 4) to (80, 25): window row r is screen row 3 + r.
constexpr int TopEdge = 4, Header = 5, ListTop = 6, Bottom = 25;

class ViewKeyringTest : public test::BrowserFixture {
 protected:
  void View(bool secret = false, const std::string& name = {}) {
    ViewKeyringRequest r;
    r.KeyringName = name.empty() ? (secret ? dir.File("SECRING.PGP") : ring) : name;
    r.Colors = BrowserColors::From(colors);
    r.IsSecretRing = secret;
    ViewKeyring(ui, settings, env, keyring, r);
  }
  // The viewer row of a key as the file lists it.
  std::string ViewerRow(const test::TestKey& k, uint32_t keyId, bool tagged = false) {
    std::string bits = IntToStr(k.bits), uid = k.uid.substr(0, 47);
    PadRight(uid, ' ', 47);
    return std::string(tagged ? "\xFE" : " ") + (k.secret ? "sec" : "pub") +
           std::string(6 - bits.size(), ' ') + bits + " " + HexLong(keyId) + " " +
           FormatKeyDate(k.created) + " " + uid;
  }
  // Key IDs in file order, read the way the viewer reads them.
  std::vector<uint32_t> KeyIds(const std::string& file) {
    KeyList l;
    uint16_t n = ReadKeyring(file, l, settings.PgpVersion);
    std::vector<uint32_t> ids;
    for (uint16_t i = 1; i <= n; ++i) ids.push_back(l[i].KeyId);
    ClearKeyList(l, n);
    return ids;
  }
  // The user ID in the bottom edge: the current key.
  std::string Current() {
    std::string s = Shown(Bottom, 19, 65);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(ViewKeyringTest, LayoutOfFiveKeys) {
  auto keys = test::NumberedKeys(5);
  keys[1].secret = true;
  WriteRing(keys);
  const auto ids = KeyIds(ring);
  // Tags go by key number from 1, so this is the row with i == 2 in the loop below.
  tags.SetTag(3, true);
  Play({K(key::Down), K(key::Esc)});
  View();
  const std::string title = "[" + ring + "]";
  EXPECT_NE(Shown(TopEdge).find(title), std::string::npos);
  // find counts from 0 and screen columns from 1, hence the + 1.
  EXPECT_EQ(ShownAttr(static_cast<int>(Shown(TopEdge).find(title)) + 1, TopEdge),
            colors.TitleColor);
  EXPECT_EQ(ShownCh(1, ListTop), 186);  // frame set 2
  EXPECT_EQ(Shown(Header, 2, 79), " Type Size KeyId    Date       User ID" + std::string(40, ' '));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Shown(ListTop + i, 2, 79), ViewerRow(keys[i], ids[i], i == 2)) << i;
  EXPECT_EQ(ShownAttr(2, ListTop + 1), colors.BarColor);
  // The tagged third row is not under the bar, so its mark shows in the highlight colour.
  EXPECT_EQ(ShownAttr(2, ListTop + 2), colors.HighlightColor);
  EXPECT_EQ(Shown(ListTop + 5, 2, 79), std::string(78, ' '));       // 5 rows, not 18
  for (int y : {6, 7, 22, 23}) EXPECT_EQ(ShownCh(80, y), 186) << y;  // no scroll marks
  EXPECT_EQ(ShownCh(18, Bottom), 0xB4);
  EXPECT_EQ(Current(), "Key 2");
  EXPECT_EQ(ShownAttr(19, Bottom), colors.HighlightColor);
  EXPECT_EQ(ShownCh(66, Bottom), 0xC3);
  EXPECT_EQ(Shown(Bottom, 69, 75), "F1\xFAHelp");
  EXPECT_EQ(Shown(TopEdge, 75, 79).find('['), std::string::npos);  // no tag counter
  // After a normal return the viewer has emptied the shared list and closed its windows.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(windows.Count(), 0);
}

// A long keyring name, centred in the top edge, is whole again once the search text goes.
TEST_F(ViewKeyringTest, LongTitleKeptWholeWhenTheSearchClears) {
  const std::string name = dir.File("a-keyring-name-long-enough-to-reach-the-search.pgp");
  // The comma operator makes sure the ring is written before its path is used as the source of the
  // copy.
  std::filesystem::copy_file((WriteRing(test::NumberedKeys(3)), ring), name);
  const std::string title = "[" + name + "]";
  // Centred in 80 columns, a title of 57 characters starts at column 12, which ten search letters
  // from column 3 would reach.
  ASSERT_GT(title.size(), 56u);
  for (const InputEvent clear : {Ch('.'), K(key::Down), K(key::Backspace)}) {
    Play({Ch('k'), clear, K(key::Esc)});
    View(false, name);
    const std::string edge = Shown(TopEdge);
    // Only the first 63 characters are compared, since the scratch path may make the title longer
    // than that.
    const std::string shown = title.substr(0, 63);
    EXPECT_NE(edge.find(shown), std::string::npos) << edge;
  }
}

TEST_F(ViewKeyringTest, ScrollMarksAndPageDown) {
  WriteRing(test::NumberedKeys(40));
  // 18 rows: PgDn from the top pages, the next one goes to the last key.
  struct Case {
    std::vector<uint16_t> keys;
    const char* current;
    const char* firstRow;
  } cases[] = {
      {{key::PgDn}, "Key 19", "Key 19"},
      {{key::PgDn, key::PgDn}, "Key 40", "Key 23"},
      {{key::End, key::PgUp}, "Key 22", "Key 5"},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events;
    for (uint16_t k : c.keys) events.push_back(K(k));
    events.push_back(K(key::Esc));
    Play(events);
    View();
    EXPECT_EQ(Current(), c.current);
    EXPECT_EQ(Shown(ListTop, 33, 38),
              std::string(c.firstRow) + std::string(6 - strlen(c.firstRow), ' '));
    // No case has Key 1 in the first row, so the upper marks are expected each time; the lower
    // pair gives way to the frame when the last key is current.
    const bool last = std::string(c.current) == "Key 40";
    EXPECT_EQ(ShownCh(80, 6), 24);
    EXPECT_EQ(ShownCh(80, 7), 30);
    EXPECT_EQ(ShownCh(80, 22), last ? 186 : 31);
    EXPECT_EQ(ShownCh(80, 23), last ? 186 : 25);
  }
}

TEST_F(ViewKeyringTest, SecretKeyringTagsOnlyWithPlusMinusStarAndExtractsNothing) {
  WriteRing({{"Me <me@example.org>", 1024, 1, true}, {"Also me", 512, 2, true}}, "SECRING.PGP");
  Play({Ch(' '), K(key::Alt('E')), K(key::Esc)});
  View(true);
  EXPECT_FALSE(tags.IsTagged(1));
  EXPECT_EQ(Current(), "Me <me@example.org>");  // Space did not move either
  EXPECT_EQ(Shown(ListTop, 3, 5), "sec");
  EXPECT_FALSE(std::filesystem::exists(dir.File("key.asc")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmpkeys.asc")));
  // The tags outlive each View: "*" inverts them, here from none to both, "-" clears them and "+"
  // sets them all again.
  Play({Ch('*'), K(key::Esc)});
  View(true);
  EXPECT_TRUE(tags.IsTagged(1) && tags.IsTagged(2));
  EXPECT_EQ(ShownCh(2, ListTop), 0xFE);
  Play({Ch('-'), K(key::Esc)});
  View(true);
  EXPECT_FALSE(tags.IsTagged(1));
  Play({Ch('+'), K(key::Alt('E')), K(key::Esc)});
  View(true);
  EXPECT_TRUE(tags.IsTagged(2));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmpkeys.asc")));
}

TEST_F(ViewKeyringTest, AltEWithoutTagsExtractsTheCurrentKeyWithoutAsking) {
  WriteRing({{"Ann <ann@example.org>"}, {"Ben <ben@example.org>"}});
  // No Esc follows, so the run stops with the notice still on the screen.
  Play({K(key::Down), K(key::Alt('E'))});
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere("Extracted key \"Ben <ben@example.org>\" to key.asc"));
  EXPECT_FALSE(ShownSomewhere("Extract all tagged keys?"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("key.asc")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmpkeys.asc")));
}

TEST_F(ViewKeyringTest, AltEWithTagsAsksFirst) {
  WriteRing(test::NumberedKeys(6));
  for (uint16_t n : {1, 3, 5}) tags.SetTag(n, true);
  Play({K(key::Alt('E'))});
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere("Extract all tagged keys? Yes/No/Current"));
  // A run stopped at a prompt has not returned through the viewer's own cleanup, so the list is
  // emptied by hand before the next View.
  ClearKeyList(list, list.Count());

  Play({K(key::Alt('E')), Ch('n'), K(key::Esc)});
  View();
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmpkeys.asc")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("key.asc")));

  Play({K(key::Alt('E')), Ch('y')});
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere("Extracted 3 keys to tmpkeys.asc"));
  ClearKeyList(list, list.Count());
  const std::string pgp = fixtures::ReadFile(dir.File("tmpkeys.pgp"));
  // A floor of 390 bytes for three keys; the packets themselves are not compared.
  EXPECT_GT(pgp.size(), 3 * 130u);
  EXPECT_TRUE(fixtures::ReadFile(dir.File("tmpkeys.asc")).starts_with("-----BEGIN PGP PUBLIC"));

  // Key 2 is untagged while 1, 3 and 5 still are tagged, so "Current" must go by the bar and not
  // by the tags.
  Play({K(key::Down), K(key::Alt('E')), Ch('c')});
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere("Extracted key \"Key 2\" to key.asc"));
}

// A keyring or keybox that is no regular file names itself and what it is; one that is
// not there stays an empty list, as before.
TEST_F(ViewKeyringTest, ASpecialFileAsTheKeyringSaysSo) {
  const std::string fifo = dir.File("fifo.kbx"), folder = dir.File("folder.pgp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  const struct {
    std::string Name, Notice;
  } cases[] = {
      {fifo, fifo + " is a FIFO, not a keyring file"},
      {folder, folder + " is a directory, not a keyring file"},
      {"/dev/zero", "/dev/zero is a device, not a keyring file"},
      {dir.File("missing.pgp"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyList l;
    EXPECT_EQ(ReadKeyring(c.Name, l, settings.PgpVersion), 0u);
    EXPECT_EQ(l.Notice(), c.Notice);
  }
  // On the screen: the notice over the empty list, until a key.
  StopWaiting([&] { View(false, fifo); });
  EXPECT_TRUE(ShownSomewhere(fifo + " is a FIFO, not a keyring file"));
  // A long name keeps its end.
  const std::string deep = dir.File(std::string(90, 'd'));
  std::filesystem::create_directory(deep);
  KeyList l;
  ReadKeyring(deep, l, settings.PgpVersion);
  EXPECT_EQ(l.Notice().size(), 75u);
  EXPECT_EQ(l.Notice().substr(0, 3), "...");
  EXPECT_NE(l.Notice().find(std::string(30, 'd') + " is a directory"), std::string::npos);
}

TEST_F(ViewKeyringTest, EnterShowsDetailsAndTheViewerStays) {
  test::TestKey k("Dora <dora@example.org>", 1024, 0);
  // 0x87 is the top bit plus 7 in the low three bits; the details are expected to word it as
  // ultimate and also on the secret keyring.
  k.trust = 0x87;
  WriteRing({k, {"Emil"}});
  const auto ids = KeyIds(ring);
  Play({K(key::Enter)});
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere(" KeyID:       " + HexLong(ids[0])));
  EXPECT_TRUE(ShownSomewhere(" Key trust:   ultimate (key is also on secret keyring)"));
  ClearKeyList(list, list.Count());
  // Enter, a key to close the details, Down: the viewer is still there.
  Play({K(key::Enter), Ch('x'), K(key::Down), K(key::Alt('I')), Press(2, 10, 12),
        Release(2, 10, 12), K(key::Esc)});
  View();
  EXPECT_EQ(Current(), "Emil");
  // Nothing left over means the right click closed only the details: had it ended the viewer too,
  // the final Esc would still be queued.
  EXPECT_EQ(term.Pending(), 0u);
  EXPECT_EQ(list.Count(), 0);
  // The right button ends it as Esc does.
  Play({Press(2, 10, 12), Release(2, 10, 12)});
  View();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(ViewKeyringTest, ClicksOnARowAndOnHelp) {
  WriteRing(test::NumberedKeys(3));
  // Mouse rows count from 0: screen row 7 is mouse row 6, the second key.
  Click(1, 40, 6);
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere(" UserID:      Key 2"));
  ClearKeyList(list, list.Count());
  // Mouse row 10 is screen row 11, and three keys fill only rows 6 to 8.
  Click(1, 40, 10);  // below the last key: nothing
  Play({K(key::Esc)});
  View();
  EXPECT_EQ(Current(), "Key 1");
  // Screen column 69 of row 25, the first character of the help label.
  Click(1, 68, 24);
  StopWaiting([&] { View(); });
  EXPECT_TRUE(ShownSomewhere(" Alt-E - Extract key to key.asc"));
}

TEST_F(ViewKeyringTest, BackspaceSearchesAgainFromTheFirstKey) {
  WriteRing({{"Alpha"}, {"Sam"}, {"Bob"}, {"Smith"}, {"Sue"}});
  // "s" stops at Sam, and "sm" goes on to Smith. Taking the "m" away must lead back to Sam, which
  // a search onward from Smith would miss.
  Play({Ch('s'), Ch('m'), K(key::Esc)});
  View();
  EXPECT_EQ(Current(), "Smith");
  Play({Ch('s'), Ch('m'), K(key::Backspace), K(key::Esc)});
  View();
  EXPECT_EQ(Current(), "Sam");
  EXPECT_EQ(Shown(TopEdge, 3, 4), "S\xC4");
  // Down to Sue, then s, u, Backspace, Backspace: the empty text finds nothing.
  Play({K(key::End), Ch('x'), K(key::Backspace), K(key::Esc)});
  // "x" matches no key, so the bar stays on Sue, and emptying the text does not send it back to
  // the first key.
  View();
  EXPECT_EQ(Current(), "Sue");
}

TEST_F(ViewKeyringTest, EmptyOrMissingKeyring) {
  // The missing file has to come first, because WriteRing creates it for the second round.
  for (bool missing : {true, false}) {
    if (!missing) WriteRing({});
    Play({K(key::Enter), K(key::Alt('I')), K(key::Alt('E')), Ch(' '), K(key::Down), K(key::Esc)});
    View();
    EXPECT_EQ(Shown(13, 30, 50), "*** NO KEYS FOUND ***");
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(Shown(Bottom, 4, 11), "[0 Keys]");
    EXPECT_EQ(term.Pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("key.asc")));
  }
}

TEST_F(ViewKeyringTest, FromTheMainMenu) {
  WriteRing({{"Pub key"}});
  WriteRing({{"Sec key", 1024, 1, true}}, "SECRING.PGP");
  FillPattern();
  const ScreenBuffer before = con.Screen();
  env.PubringPath.clear();
  Play({K(key::Esc)});
  ViewKeyringFromMainMenu(ui, settings, env, keyring, false);
  EXPECT_EQ(env.PubringPath, ring);  // filled in and kept
  EXPECT_EQ(Current(), "Pub key");
  EXPECT_EQ(ShownAttr(1, 1), 0x08);  // the screen above the viewer is dimmed
  EXPECT_EQ(ShownCh(1, 1), before.At(1, 1).Ch);
  EXPECT_EQ(con.Screen().Cells, before.Cells);
  Play({K(key::Esc)});
  ViewKeyringFromMainMenu(ui, settings, env, keyring, true);
  EXPECT_EQ(Current(), "Sec key");
  EXPECT_NE(Shown(TopEdge).find("SECRING.PGP]"), std::string::npos);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// A keybox that is damaged after its first key: the key is listed, and the notice says
// that the list stops at the damage.
TEST_F(ViewKeyringTest, DamagedKeyboxIsNoted) {
  using namespace fixtures;
  // 4 + 8 + 20 bytes make up the 32 that the header gives as its own length.
  const Bytes header = BE32(32) + Bytes("\x01\x01\x00\x02KBXf", 8) + Bytes(20, '\0');
  const Bytes block = V4PublicKey(V4RsaBody(2048, 1700000000)) + UserIdPacket("Kay <k@x>");
  // Four 4-byte fields come before the key block, so it starts at offset 16; the blob's length
  // adds those 16 and the 20 closing bytes to the block.
  const Bytes blob = BE32(static_cast<uint32_t>(16 + block.size() + 20)) + Bytes("\x02\x01\x00\x00", 4) +
                     BE32(16) + BE32(static_cast<uint32_t>(block.size())) + block + Bytes(20, '\0');
  const std::string box = dir.File("pubring.kbx");
  // The second blob claims 2^30 bytes, but the file ends two bytes after that length.
  WriteFile(box, header + blob + BE32(1u << 30) + Bytes("\x02\x01", 2));
  StopWaiting([&] { View(false, box); });
  EXPECT_TRUE(ShownSomewhere("The keybox is damaged: only the keys before the damage are listed"));
  EXPECT_TRUE(ShownSomewhere("[1 Key]"));
  EXPECT_TRUE(ShownSomewhere("Kay <k@x>"));
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// An expired OpenPGP key says so in the type column, of the same width; a PGP 2.x key
// beside it keeps its row exactly.
TEST_F(ViewKeyringTest, DeadKeysMarkedInTheTypeColumn) {
  const std::string seed =
      std::string(WX_SOURCE_DIR) + "/tests/keyring/fuzz_seeds/debian-revoked-uid.gpg";
  const std::vector<test::TestKey> old = {{"Old <o@x>"}};
  fixtures::WriteFile(ring, fixtures::ReadFile(seed) + test::RingBytes(old));
  const auto ids = KeyIds(ring);
  StopWaiting([&] { View(); });
  EXPECT_EQ(Shown(ListTop, 2, 79), std::string(" exp  4096 0CB9A31A 2014/09/15 ") +
                                       "Martin Gerhard Loschwitz <m.loschwitz@openstack");
  EXPECT_EQ(Shown(ListTop + 1, 2, 79), ViewerRow(old[0], ids[1]));
}

}  // namespace
}  // namespace wx
