// The [PGPKEY] macro on the in-memory screen with keys picked in the real browser: which
// lines count as the macro, the comment lines KEYCOMMENT asks for, Escape, and a
// message that cannot be rewritten.
#include "message/key_macro.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "keyring/browser_fixture.h"
#include "keyring/key_comment.h"
#include "keyring/key_extract.h"
#include "support/end_of_run.h"
#include "testutil/temp_dir.h"
#include "message/message_fixture.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::WriteBytes;
using test::Lines;

const std::string LongUid = std::string(80, 'L') + " <l@x.org>";  // 90 characters

class KeyMacroTest : public test::BrowserFixture {
 protected:
  KeyMacroTest() {
    message_ = msgdir_.File("MSG00001.TXT");
    env.MyName = "Demo User";
    WriteRing(
        {{"Alice"}, {"Demo User <old@x>"}, {"Bob <bob@x>"}, {"Demo User <new@x>"}, {LongUid}});
    ReadKeyring(ring, ids_, settings.PgpVersion);
  }
  ~KeyMacroTest() override { ClearKeyList(ids_, ids_.Count()); }

  void Type(const std::string& keys) {
    std::vector<InputEvent> events;
    for (char c : keys)
      events.push_back(c == 'd'    ? K(key::Down)
                       : c == 'u'  ? K(key::Up)
                       : c == '\r' ? K(key::Enter)
                       : c == 'e'  ? K(key::Esc)
                                   : Ch(c));
    Play(events);
  }
  // The armored block of keys (tagged, or the cursor key alone when none is) as the
  // extraction writes it, with lines put after its "Version:" line.
  Lines Armor(const Lines& comments, uint16_t cursor = 4, const std::vector<uint16_t>& tagged = {}) {
    testutil::TempDir out;
    KeyTags picked;
    for (const uint16_t n : tagged) picked.SetTag(n, true);
    ExtractTaggedKeys(ids_, picked, ring, ids_.Count(), cursor,
                      ExtractSetup{out.Path(), settings.PgpVersion, env.PgpDir});
    Lines lines;
    std::string text = ReadBytes(out.File(TmpKeysAscName));
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
      if (lines.back().rfind("Version:", 0) == 0)
        lines.insert(lines.end(), comments.begin(), comments.end());
    }
    return lines;
  }
  Lines With(const Lines& before, const Lines& middle, const Lines& after) const {
    Lines all = before;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
  }

  testutil::TempDir msgdir_;
  std::string message_;
  KeyList ids_;  // the ring as read, for the expected comment lines
};

// Each macro form, the keys picked and KEYCOMMENT, and what takes the macro's place.
TEST_F(KeyMacroTest, Expansion) {
  const auto uid = [&](int n) { return KeyUserIdComment(ids_[n]); };
  const auto size = [&](int n) { return KeySizeComment(ids_[n]); };
  struct Case {
    const char* name;
    std::string macro;
    std::string typed;  // the cursor starts on key 4, the last own key
    uint8_t keyComment;
    Lines comments;
    uint16_t cursor = 4;
    std::vector<uint16_t> tagged = {};
  } cases[] = {
      {"upper case, the cursor key", "[PGPKEY]", "\r", 1, {uid(4)}},
      {"lower case", "[pgpkey]", "\r", 0, {}},
      {"mixed case, KEYCOMMENT 2", "[PgpKey]", "\r", 2, {uid(4), size(4)}},
      {"two tagged, KEYCOMMENT 0", "[PGPKEY]", "uuu d \r", 0, {}, 3, {1, 3}},
      {"two tagged, KEYCOMMENT 1", "[PGPKEY]", "uuu d \r", 1, {uid(1), uid(3)}, 3, {1, 3}},
      {"two tagged, KEYCOMMENT 2",
       "[PGPKEY]",
       "uuu d \r",
       2,
       {uid(1), size(1), uid(3), size(3)},
       3,
       {1, 3}},
      {"a 90-character user ID",
       "[PGPKEY]",
       "d\r",
       1,
       {"Comment: Key for user ID: " + LongUid.substr(0, 49) + "..."},
       5},
  };
  for (const Case& c : cases) {
    settings.KeyComment = c.keyComment;
    WriteBytes(message_, DosText({"Hello", c.macro, "bye"}));
    Type(c.typed);
    ExpandKeyMacro(message_, ui, settings, env, keyring);
    EXPECT_EQ(ReadBytes(message_),
              DosText(With({"Hello"}, Armor(c.comments, c.cursor, c.tagged), {"bye"})))
        << c.name;
    // The extracts only carried the block: nothing of them is left.
    EXPECT_FALSE(testutil::Exists(dir.File(TmpKeysAscName))) << c.name;
    EXPECT_FALSE(testutil::Exists(dir.File(TmpKeysPgpName))) << c.name;
    EXPECT_EQ(list.Count(), 0) << c.name;
    EXPECT_FALSE(tags.IsTagged(1)) << c.name;
    EXPECT_EQ(term.Pending(), 0u) << c.name;
  }
  EXPECT_EQ(KeyUserIdComment(ids_[5]).size(), 78u);
}

// What is not the macro leaves the message alone, and no browser opens.
TEST_F(KeyMacroTest, NotTheMacro) {
  for (const std::string line : {"[PGPKEY] ", " [PGPKEY]", "see [PGPKEY] below", "[PGPKEY"}) {
    const std::string text = DosText({"Hello", line});
    WriteBytes(message_, text);
    ExpandKeyMacro(message_, ui, settings, env, keyring);
    EXPECT_EQ(ReadBytes(message_), text) << line;
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP")));
  }
}

TEST_F(KeyMacroTest, EscapeRemovesTheMacroLine) {
  WriteBytes(message_, DosText({"Hello", "[PGPKEY]", "bye", "[pgpkey]"}));
  Type("e");
  Type("\r");
  settings.KeyComment = 0;
  ExpandKeyMacro(message_, ui, settings, env, keyring);
  // Escape in the first browser leaves nothing; the second macro gets its key.
  EXPECT_EQ(ReadBytes(message_), DosText(With({"Hello", "bye"}, Armor({}), {})));
  EXPECT_EQ(term.Pending(), 0u);
}

// A message whose directory takes no RewriteFile keeps its macro, and the user is told
// before any key is picked.
TEST_F(KeyMacroTest, MessageThatCannotBeRewritten) {
  const std::string text = DosText({"Hello", "[PGPKEY]"});
  WriteBytes(message_, text);
  std::filesystem::create_directory(msgdir_.File("WENDAX.TMP"));
  StopWaiting([&] { ExpandKeyMacro(message_, ui, settings, env, keyring); });
  EXPECT_TRUE(ShownSomewhere("Error opening WENDAX.TMP, cannot write message"));
  EXPECT_FALSE(ShownSomewhere("Choose key to add"));
  EXPECT_EQ(ReadBytes(message_), text);
  EXPECT_FALSE(testutil::Exists(dir.File(TmpKeysAscName)));
}

// The browser names the keyring and starts on the last own key.
TEST_F(KeyMacroTest, BrowserTitleAndStart) {
  WriteBytes(message_, DosText({"[PGPKEY]"}));
  StopWaiting([&] { ExpandKeyMacro(message_, ui, settings, env, keyring); });
  EXPECT_TRUE(ShownSomewhere("Choose key to add [" + ring + "]"));
  int bar_rows = 0;
  for (int y = 1; y <= ScreenRows; ++y) {
    if (ShownAttr(10, y) != colors.BarColor) continue;
    ++bar_rows;
    EXPECT_NE(Shown(y).find("Demo User <new@x>"), std::string::npos) << y;
  }
  EXPECT_EQ(bar_rows, 1);
}

TEST_F(KeyMacroTest, UnreadableRingGivesTheEmptyList) {
  std::filesystem::remove(ring);
  std::filesystem::create_directory(ring);
  WriteBytes(message_, DosText({"Hello", "[PGPKEY]", "bye"}));
  Type("\r\r");  // the notice that names the directory, then the empty list
  ExpandKeyMacro(message_, ui, settings, env, keyring);
  EXPECT_EQ(ReadBytes(message_), DosText({"Hello", "bye"}));
}

// The expanded message ends its lines as the message did, the key block's lines too, and
// a last line without a line end keeps none.
TEST_F(KeyMacroTest, KeepsTheMessagesLineEnds) {
  settings.KeyComment = 0;
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (bool last_has_end : {true, false}) {
      SCOPED_TRACE(testing::Message() << eol.size() << (eol[0] == '\r' ? " CR" : " LF")
                                      << (last_has_end ? "" : ", no end on the last line"));
      const std::string tail = last_has_end ? eol : "";
      WriteBytes(message_, "Hello" + eol + "[PGPKEY]" + eol + "bye" + tail);
      Type("\r");
      ExpandKeyMacro(message_, ui, settings, env, keyring);
      std::string want = "Hello" + eol;
      for (const std::string& l : Armor({})) want += l + eol;
      want += "bye" + tail;
      EXPECT_EQ(ReadBytes(message_), want);
      EXPECT_EQ(term.Pending(), 0u);
    }
  }
}

TEST_F(KeyMacroTest, MissingMessageEndsTheRun) {
  Play({K(key::Enter)});
  EXPECT_THROW(ExpandKeyMacro(msgdir_.File("GONE.TXT"), ui, settings, env, keyring), EndOfRun);
}

}  // namespace
}  // namespace wx
