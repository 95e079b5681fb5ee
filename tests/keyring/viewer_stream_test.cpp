// The viewer draws its first rows while the rest of the ring is read: what it shows first
// and what the keys typed meanwhile do must be what the list read whole gives.
#include <sys/stat.h>

#include <functional>

#include "keyring/browser_loop.h"
#include "keyring/keyring_reader.h"
#include "keyring/keyring_viewer.h"

#include "browser_fixture.h"
#include "packet_fixtures.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

constexpr int Bottom = 25;
constexpr int KeyCount = 10000;  // more than one step of reading

// A PGP 2.x ring of numbered keys.
void WritePgp2Ring(const std::string& file) {
  fixtures::WriteFile(file, test::RingBytes(test::NumberedKeys(KeyCount)));
}

// A keybox of OpenPGP keys, each in its blob, with user IDs and dates that sort differently
// from file order.
void WriteKeybox(const std::string& file) {
  using namespace fixtures;
  Bytes box = BE32(32) + Bytes("\x01\x01\x00\x02KBXf", 8) + Bytes(20, '\0');
  for (int i = 1; i <= KeyCount; ++i) {
    const auto created = static_cast<uint32_t>(1600000000 + (i * 7919) % 10007 * 3600);
    const Bytes block = V4PublicKey(V4RsaBody(static_cast<uint16_t>(2048 + (i % 3) * 1024), created)) +
                        UserIdPacket("Key " + std::to_string((i * 31) % KeyCount) + " <k@x>");
    box += BE32(static_cast<uint32_t>(16 + block.size() + 20)) + Bytes("\x02\x01\x00\x00", 4) +
           BE32(16) + BE32(static_cast<uint32_t>(block.size())) + block + Bytes(20, '\0');
  }
  WriteFile(file, box);
}

struct RingCase {
  const char* name;
  const char* file;
  std::function<void(const std::string&)> write;
  // A setup of both kinds: this PGP 2.x ring is read before the keybox file; nullptr: none.
  const char* classicFile = nullptr;
};

class ViewerStreamTest : public test::BrowserFixture, public ::testing::WithParamInterface<RingCase> {
 protected:
  ViewerStreamTest() {
    file = dir.File(GetParam().file);
    GetParam().write(file);
    if (GetParam().classicFile) {
      classic = dir.File(GetParam().classicFile);
      WritePgp2Ring(classic);
    }
    total = static_cast<KeyNumber>(classic.empty() ? KeyCount : 2 * KeyCount);
    term.OnPresent([this](const ScreenBuffer& s) {
      if (Text(s, Bottom).find("F1\xFAHelp") != std::string::npos) frames.push_back(s);
    });
  }

  static std::string Text(const ScreenBuffer& s, int y, int x1 = 1, int x2 = ScreenCols) {
    std::string t;
    for (int x = x1; x <= x2; ++x) t.push_back(static_cast<char>(Cp437Shown(s.At(x, y).Ch)));
    return t;
  }

  // The viewer as the main menu opens it: the ring read while its first rows are shown.
  void Streamed() {
    ViewKeyringRequest r;
    r.KeyringName = file;
    r.ClassicRing = classic;
    r.Colors = BrowserColors::From(colors);
    ViewKeyring(ui, settings, env, keyring, r);
  }

  // The list read whole, file by file: of both kinds the ring's keys, then the keybox's,
  // each naming its file.
  KeyNumber ReadWhole(KeyList& list) {
    if (classic.empty()) return ReadKeyring(file, list, settings.PgpVersion);
    const KeyNumber first = ReadKeyring(classic, list, settings.PgpVersion);
    for (KeyNumber n = 1; n <= first; ++n) list[n].Ring = classic;
    KeyList second;
    const KeyNumber more = ReadKeyring(file, second, settings.PgpVersion);
    for (KeyNumber n = 1; n <= more; ++n) {
      second.Slots()[n - 1]->Ring = file;
      list.Put(first + n, std::move(second.Slots()[n - 1]));
    }
    return first + more;
  }

  // The same viewer over the list read whole before it opens.
  void Whole() {
    const KeyNumber count = ReadWhole(keyring.List);
    ASSERT_EQ(count, total);
    BrowserRun run;
    run.Kind = BrowserKind::Viewer;
    run.KeyringName = file;
    run.Rows = std::min<KeyNumber>(18, count);
    run.Count = count;
    run.Colors = BrowserColors::From(colors);
    run.X1 = 1, run.Y1 = 4, run.X2 = 80, run.Y2 = 25;
    RunKeyBrowser(ui, settings, env, keyring, run);
    ClearKeyList(keyring.List, count);
  }

  // Both viewers with the same keys, all there before the first rows are drawn (typed
  // while the ring is read), and Esc once they have taken effect; the screens each
  // presented, and the tags each left.
  struct Outcome {
    std::vector<ScreenBuffer> frames;
    std::vector<KeyNumber> tagged;
  };
  Outcome Run(bool streamed, const std::vector<InputEvent>& keys) {
    frames.clear();
    keyring.Tags.ClearAll();
    for (const InputEvent& e : keys) term.Push(e);
    Play({K(key::Esc)});
    streamed ? Streamed() : Whole();
    Outcome out{frames, {}};
    for (KeyNumber i = 1; i <= total; ++i)
      if (keyring.Tags.IsTagged(i)) out.tagged.push_back(i);
    return out;
  }

  std::string file, classic;
  KeyNumber total = 0;
  std::vector<ScreenBuffer> frames;  // those that show the viewer
};

// The first screen shown while the ring is read is the whole list's first screen but for
// the count, which follows once the ring is in.
TEST_P(ViewerStreamTest, FirstScreenIsTheWholeListsFirstScreen) {
  // End waits for the ring, Home comes back to the first screen.
  const Outcome whole = Run(false, {K(key::End), K(key::Home)});
  const Outcome streamed = Run(true, {K(key::End), K(key::Home)});
  ASSERT_FALSE(whole.frames.empty());
  ASSERT_GE(streamed.frames.size(), 2u);
  const ScreenBuffer& first = streamed.frames.front();
  const ScreenBuffer& reference = whole.frames.front();
  // Every cell, characters and colours, but the count's in the bottom edge.
  for (int y = 1; y <= Bottom; ++y)
    for (int x = y == Bottom ? 18 : 1; x <= ScreenCols; ++x)
      EXPECT_TRUE(first.At(x, y) == reference.At(x, y)) << x << "," << y;
  EXPECT_NE(Text(first, 6).find("Key "), std::string::npos);
  const std::string count = "[" + IntToStr(static_cast<int>(total)) + " Keys]";
  EXPECT_EQ(Text(first, Bottom).find("Keys]"), std::string::npos);
  EXPECT_NE(Text(reference, Bottom).find(count), std::string::npos);
  // Once read, the screen is the whole list's, count and all.
  EXPECT_EQ(streamed.frames.back(), whole.frames.back());
  EXPECT_NE(Text(streamed.frames.back(), Bottom).find(count), std::string::npos);
}

// Keys typed while the ring is read take effect in order: those within the rows read at
// once at once, one that needs the whole ring (a sort, a search, End, PgDn, tagging all,
// a step past the last key read) once it is in, and those typed after it after it.
TEST_P(ViewerStreamTest, KeysTypedWhileReadingTakeEffectInOrder) {
  const uint16_t space = key::Char(' ');
  const std::vector<uint16_t> down20(20, key::Down);
  const std::vector<std::vector<uint16_t>> waiting = {
      {key::Alt('S')}, {key::Alt('S'), key::Alt('S')}, {key::Char('K'), key::Char('E')},
      {key::End},      {key::PgDn},                    {key::Char('+')},
      {key::Char('*')}, down20};
  for (const auto& middle : waiting) {
    std::vector<InputEvent> keys = {K(key::Down), K(key::Down), K(space)};
    for (uint16_t k : middle) keys.push_back(K(k));
    for (uint16_t k : {key::Down, space, key::Up, key::Up, space, key::Char('K'), key::Char('E'),
                       key::Char('Y'), key::Down, space})
      keys.push_back(K(k));
    const Outcome whole = Run(false, keys);
    const Outcome streamed = Run(true, keys);
    ASSERT_FALSE(whole.frames.empty());
    ASSERT_FALSE(streamed.frames.empty());
    EXPECT_TRUE(streamed.frames.back() == whole.frames.back()) << middle.front();
    EXPECT_EQ(streamed.tagged, whole.tagged) << middle.front();
    EXPECT_FALSE(streamed.tagged.empty());
    EXPECT_EQ(keyring.List.Count(), 0u);
  }
}

// Closed before the ring is read, the viewer leaves the list empty.
TEST_P(ViewerStreamTest, EscWhileReadingEmptiesTheList) {
  term.Push(InputEvent::Key(key::Esc));
  Streamed();
  EXPECT_EQ(keyring.List.Count(), 0u);
  EXPECT_FALSE(keyring.List.IsOccupied(1));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Text(frames.front(), Bottom).find("Keys]"), std::string::npos);
}

// Read in steps of any size, the stream's list is the list read whole, file by file:
// every key in its place with all it shows, each naming the file it came from.
TEST_P(ViewerStreamTest, ReadInStepsIsTheListReadWhole) {
  KeyList whole;
  ASSERT_EQ(ReadWhole(whole), total);
  for (const KeyNumber step : {1u, 7u, 4096u, static_cast<KeyNumber>(KeyCount)}) {
    KeyList list;
    KeyringStream stream(classic, file, list, settings.PgpVersion);
    KeyNumber want = 0;
    while (!stream.ReadUntil(want += step)) {
      ASSERT_GE(stream.Count(), want);
      for (KeyNumber n = 1; n <= stream.Count(); ++n) ASSERT_TRUE(list.IsOccupied(n)) << n;
    }
    ASSERT_EQ(stream.Count(), total) << step;
    for (KeyNumber n = 1; n <= total; ++n) {
      const KeyEntry &a = list[n], &b = whole[n];
      ASSERT_TRUE(a.UserId == b.UserId && a.KeyId == b.KeyId && a.Created == b.Created &&
                  a.Bits == b.Bits && a.FilePos == b.FilePos && a.BlockEnd == b.BlockEnd &&
                  a.Version == b.Version && a.Validity == b.Validity && a.Ring == b.Ring)
          << "key " << n << ", steps of " << step;
    }
    EXPECT_EQ(list.Notice(), whole.Notice());
    ClearKeyList(list, total);
  }
  ClearKeyList(whole, total);
}

// What the list says of the files of both kinds, read in steps, is what it said when they
// were read whole one after the other: the keybox's notice when it has one (damaged, not
// a regular file), else the ring's.
TEST(BothKindsStream, NoticeOfTheKeyboxElseOfTheRing) {
  fixtures::TempDir dir;
  const std::string ring = dir.File("PUBRING.PGP"), fifo = dir.File("fifo"), box = dir.File("pubring.kbx"),
                    damaged = dir.File("damaged.kbx"), missing = dir.File("missing.kbx");
  WritePgp2Ring(ring);
  WriteKeybox(box);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fixtures::Bytes bytes = fixtures::ReadFile(box);
  bytes.resize(bytes.size() / 2 + 3);  // ends inside a blob
  fixtures::WriteFile(damaged, bytes);
  const std::pair<std::string, std::string> cases[] = {
      {fifo, box}, {ring, damaged}, {fifo, damaged}, {fifo, missing}, {ring, fifo}, {missing, box}};
  for (const auto& [classic, keybox] : cases) {
    KeyList first, second;
    ReadKeyring(classic, first, "2.6.2");
    ReadKeyring(keybox, second, "2.6.2");
    const std::string want = second.Notice().empty() ? first.Notice() : second.Notice();
    KeyList list;
    KeyringStream stream(classic, keybox, list, "2.6.2");
    while (!stream.ReadUntil(stream.Count() + 100)) {
    }
    EXPECT_EQ(list.Notice(), want) << classic << " " << keybox;
    EXPECT_EQ(stream.Count(), first.Count() + second.Count()) << classic << " " << keybox;
    ClearKeyList(first, first.Count());
    ClearKeyList(second, second.Count());
    ClearKeyList(list, stream.Count());
  }
}

INSTANTIATE_TEST_SUITE_P(Rings, ViewerStreamTest,
                         ::testing::Values(RingCase{"Pgp2Ring", "PUBRING.PGP", WritePgp2Ring},
                                           RingCase{"Keybox", "pubring.kbx", WriteKeybox},
                                           RingCase{"BothKinds", "pubring.kbx", WriteKeybox, "PUBRING.PGP"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wx
