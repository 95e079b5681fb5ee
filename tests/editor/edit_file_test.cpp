#include "editor/edit_file.h"

#include <string>
#include <vector>

#include "editor/editor_lines.h"
#include "editor_fixture.h"
#include "keyring/fingerprint.h"
#include "keyring/key_extract.h"
#include "platform/char_width.h"
#include "testutil/scoped_env.h"

namespace wx {
namespace {

using EditFileTest = test::EditorFixture;
using testutil::DosText;

// Counting from 1 makes the text of a line agree with the number the counter shows for it.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST_F(EditFileTest, FiveLinesLayoutMarksAndCounter) {
  WriteMessage(Numbered(5));
  EditAndLook();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(TextRow(k), Padded("line " + std::to_string(k))) << k;
  EXPECT_EQ(ShownAttr(1, 2), colors.BarColor);
  EXPECT_EQ(ShownAttr(1, 3), colors.NormalColor);
  // Text line k stands on screen row k + 1, below the top frame, so five lines fill rows 2 to 6
  // and the tildes begin on row 7.
  for (int y = 7; y <= 23; ++y) {
    EXPECT_EQ(Shown(y, 1, 79), Padded("~")) << y;
    EXPECT_EQ(ShownAttr(1, y), colors.NormalColor) << y;
  }
  // Screen row 24 is the last text row, but under a short text it stays blank instead of taking a
  // tilde.
  EXPECT_EQ(Shown(24, 1, 79), std::string(79, ' '));
  // Cur 1 of 5: no marks above, both below.
  EXPECT_EQ(ShownCh(80, 2), 0xB3);
  EXPECT_EQ(ShownAttr(80, 2), colors.BorderColor);
  EXPECT_EQ(ShownCh(80, 3), 0xB3);
  // In code page 437, 31 and 25 are the down triangle and down arrow, 30 and 24 the same pointing
  // up. They follow the current line, not the page: all five lines are visible here, yet the lower
  // marks show because lines remain below the bar.
  EXPECT_EQ(ShownCh(80, 23), 31);
  EXPECT_EQ(ShownCh(80, 24), 25);
  EXPECT_EQ(ShownAttr(80, 24), colors.TitleColor);
  EXPECT_EQ(Counter(), "  1/  5");
  // The frame: open on the left, the title centred on the top row.
  const size_t title = Shown(1).find("MSG");
  // Stops here when the title is missing, since the position found is turned into a column below;
  // find counts from 0, screen columns from 1.
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(ShownAttr(static_cast<int>(title) + 1, 1), colors.TitleColor);
  EXPECT_EQ(ShownCh(80, 1), 0xBF);
  EXPECT_EQ(ShownCh(80, 25), 0xD9);
  // The status line, hot letters in the highlight colour.
  EXPECT_EQ(Shown(25, 3, 67), StatusKeys);
  EXPECT_EQ(ShownAttr(3, 25), colors.TitleColor);
  // The text starts at column 3 with "Alt A", so column 7 is the hot letter A.
  EXPECT_EQ(ShownAttr(7, 25), colors.HighlightColor);
  EXPECT_EQ(ShownAttr(70, 25), colors.TitleColor);

  // On the last line: marks above, none below; Down does nothing more.
  Play({K(key::End), K(key::Down)});
  EditAndLook();
  EXPECT_EQ(ShownCh(80, 2), 24);
  EXPECT_EQ(ShownCh(80, 3), 30);
  EXPECT_EQ(ShownAttr(80, 3), colors.TitleColor);
  EXPECT_EQ(ShownCh(80, 23), 0xB3);
  EXPECT_EQ(ShownCh(80, 24), 0xB3);
  EXPECT_EQ(Counter(), "  5/  5");
  EXPECT_EQ(ShownAttr(1, 6), colors.BarColor);

  // Up on the first line does nothing; Left and Right move as Down and Up.
  Play({K(key::Up), K(key::Left), K(key::Left), K(key::Right)});
  EditAndLook();
  EXPECT_EQ(Counter(), "  2/  5");
}

// The line has 100 characters with its blank at column 60, so it breaks after that blank into 60
// and 40. The counter counts the pieces, giving 2 for one line of the file.
TEST_F(EditFileTest, LongLineWrapsAtItsLastBlank) {
  const std::string first = std::string(59, 'a') + " ";
  const std::string second(40, 'b');
  WriteMessage({first + second});
  EditAndLook();
  EXPECT_EQ(TextRow(1), Padded(first));
  EXPECT_EQ(TextRow(2), Padded(second));
  EXPECT_EQ(Counter(), "  1/  2");
}

TEST_F(EditFileTest, ScrollingAndPaging) {
  WriteMessage(Numbered(30));
  struct Case {
    std::vector<uint16_t> keys;
    int top, cur;
  } cases[] = {
      {{key::End}, 8, 30},
      {{key::PgDn}, 8, 24},
      {{key::PgDn, key::PgDn}, 8, 30},
      {{key::PgDn, key::PgDn, key::PgDn}, 8, 30},
      {{key::End, key::PgUp}, 1, 1},
      {{key::PgDn, key::Home}, 1, 1},
      // 22 Downs bring the bar to the last row; the 23rd scrolls the page by one.
      {std::vector<uint16_t>(23, key::Down), 2, 24},
      {{key::End, key::Up, key::Up}, 8, 28},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events;
    for (uint16_t k : c.keys) events.push_back(K(k));
    Play(events);
    EditAndLook();
    EXPECT_EQ(TextRow(1), Padded("line " + std::to_string(c.top))) << c.keys.size();
    // Both numbers are right-aligned in three columns, so a current line below 10 needs a second
    // blank.
    EXPECT_EQ(Counter(), (c.cur < 10 ? "  " : " ") + std::to_string(c.cur) + "/ 30");
    EXPECT_EQ(ShownAttr(1, 2 + c.cur - c.top), colors.BarColor);
  }
}

TEST_F(EditFileTest, PgDnNearTheEndOfALongTextStaysOnIt) {
  WriteMessage(Numbered(50));
  Play({K(key::PgDn), K(key::Down), K(key::PgDn), K(key::PgDn), K(key::PgDn)});
  EditAndLook();
  EXPECT_EQ(Counter(), " 50/ 50");
  EXPECT_EQ(TextRow(23), Padded("line 50"));
}

// After the first Del no line is left, and the other keys must cope with that: moving, editing and
// deleting again all leave the counter at 0/0.
TEST_F(EditFileTest, DeletingTheOnlyLineThenMakingOne) {
  WriteMessage({"only"});
  Play({K(key::Del), K(key::Down), K(key::Up), K('E' << 8), K(key::Del)});
  EditAndLook();
  EXPECT_EQ(Counter(), "  0/  0");
  EXPECT_EQ(TextRow(1), Padded("~"));
  for (uint16_t make : {key::Ins, key::Char('a')}) {
    Play({K(key::Del), K(make)});
    EditAndLook();
    EXPECT_EQ(Counter(), "  1/  1") << make;
    // An empty line shows as blanks under the bar, which sets it apart from the tilde of a row
    // without text.
    EXPECT_EQ(TextRow(1), std::string(79, ' '));
    EXPECT_EQ(ShownAttr(1, 2), colors.BarColor);
  }
}

// Finishing the field with Enter counts as a change even when the text is the same, while Esc
// drops the edit. The first character typed replaces the old text, so "beta" becomes "z". Ins puts
// an empty line before the bar and A puts one at the end, which gives alpha, empty, beta, empty.
TEST_F(EditFileTest, EditingALineAndTheSaveQuestion) {
  const std::vector<std::string> lines = {"alpha", "beta"};
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    char answer;
    std::vector<std::string> saved;  // empty: the file as it was
  } cases[] = {
      {"E then Esc changes nothing and asks nothing", {K('E' << 8), Ch('x'), K(key::Esc)}, 'y', {}},
      {"E then Enter asks; N keeps the file", {K('E' << 8), K(key::Enter)}, 'n', {}},
      {"any other answer keeps it", {K(key::Down), K('E' << 8), Ch('z'), K(key::Enter)}, 'q', {}},
      {"Y saves", {K(key::Down), K('E' << 8), Ch('z'), K(key::Enter)}, 'y', {"alpha", "z"}},
      {"lower-case e edits too", {Ch('e'), Ch('w'), K(key::Tab)}, 'Y', {"w", "beta"}},
      {"Ins and A", {K(key::Down), K(key::Ins), Ch('a')}, 'y', {"alpha", "", "beta", ""}},
      {"Del", {K(key::Del)}, 'y', {"beta"}},
  };
  for (const Case& c : cases) {
    WriteMessage(lines);
    EditThenLeave(c.keys, c.answer);
    EXPECT_EQ(Message(), DosText(c.saved.empty() ? lines : c.saved)) << c.name;
    // The answer was taken by the question, or left over when none was asked.
    const bool asked = std::string(c.name).find("changes nothing") == std::string::npos;
    // EditThenLeave queues an answer in every case. One event left over therefore shows that the
    // editor closed without asking.
    EXPECT_EQ(term.Pending(), asked ? 0u : 1u) << c.name;
    if (!asked) {
      // The unused answer would otherwise be the first key of the next case.
      term.DiscardInput();
      kbd.FlushKeyboard();
    }
  }
}

// The script ends at the question, so the box is still open when the screen is read.
TEST_F(EditFileTest, TheSaveQuestionBox) {
  WriteMessage({"x"});
  Play({K(key::Del), K(key::Esc)});
  StopWaiting([&] { Edit(); });
  EXPECT_EQ(Shown(12, 25, 55), "Message was changed, save (y/N)");
  // The text starts at column 25, which puts the N of "(y/N)" at column 54 and the slash at 53;
  // the highlight covers the letter alone.
  EXPECT_EQ(ShownAttr(54, 12), colors.HighlightColor);
  EXPECT_EQ(ShownAttr(53, 12), colors.NormalColor);
}

TEST_F(EditFileTest, LineEditFieldColoursAndFill) {
  WriteMessage({"abc", "def"});
  // End as the first key keeps the old text in the field, where a typed character would replace
  // it.
  Play({K(key::Down), K('E' << 8), K(key::End)});
  EditAndLook();
  // The field is 78 columns wide: 3 characters of text and 75 of fill.
  EXPECT_EQ(Shown(3, 1, 78), "def" + std::string(75, '\xB0'));
  EXPECT_EQ(ShownAttr(1, 3), 0x17);
  EXPECT_EQ(ShownAttr(10, 3), 0x17);
}

// The first entry lies under the bar, whose colour hides its own, so the kinds of line start with
// the second. Near misses mark the limits: a digit before ">", a ">" only at column 20, and four
// dashes instead of three all stay in the normal colour.
TEST_F(EditFileTest, LineColours) {
  const std::vector<std::pair<std::string, uint8_t>> lines = {
      {"current line", colors.BarColor},
      {"\x01MSGID: 2:240/1 1234", colors.BorderColor},
      {"SEEN-BY: 240/1", colors.BorderColor},
      {"--- GoldED", colors.TitleColor},
      {"---", colors.TitleColor},
      {" * Origin: Somewhere (2:240/1)", colors.TitleColor},
      {".!. a note", colors.TmNiceColor},
      {"-----BEGIN PGP SIGNATURE-----", colors.TitleColor},
      {"-----END PGP SIGNATURE-----", colors.TitleColor},
      {"text with >> in it", colors.TmNiceColor},
      {" DW> quoted", colors.HighlightColor},
      {" => quoted", colors.HighlightColor},
      {"> quoted", colors.HighlightColor},
      {"1> not a quote", colors.NormalColor},
      {"nineteen chars here> far", colors.NormalColor},
      {"----", colors.NormalColor},
      {"plain", colors.NormalColor},
  };
  std::vector<std::string> text;
  for (const auto& l : lines) text.push_back(l.first);
  WriteMessage(text);
  EditAndLook();
  // No entry is long enough to wrap and all of them fit on one page, so entry i is on screen row i
  // + 2.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(ShownAttr(1, static_cast<int>(i) + 2), lines[i].second) << lines[i].first;
}

TEST_F(EditFileTest, HelpBox) {
  WriteMessage({"x"});
  Play({K(key::F1)});
  EditAndLook();
  const char* rows[] = {
      " Esc,Q  To main menu",
      " Alt-A  Add Public key",
      " Alt-E  Edit file with external editor",
      " Alt-F  Add Fingerprint of public key",
      " A      Add line to end of message",
      " E      Edit current line",
      " Ins    Insert a new line",
      " Del    Delete current line",
  };
  for (int i = 0; i < 8; ++i) {
    const std::string want = rows[i];
    // Each row starts with a blank at column 21, so its hot letter is at column 22, and the eight
    // rows take screen rows 7 to 14.
    EXPECT_EQ(Shown(7 + i, 21, 20 + static_cast<int>(want.size())), want) << i;
    EXPECT_EQ(ShownAttr(22, 7 + i), colors.HighlightColor);
  }
  EXPECT_EQ(Shown(15, 36, 46), "Press a key");
  EXPECT_NE(Shown(6, 20, 60).find("Help"), std::string::npos);
  // The key that closes the box is taken; the viewer goes on.
  Play({K(key::F1), Ch('x')});
  EditAndLook();
  // With the box gone, this part of row 7 is the blank rest of a tilde row.
  EXPECT_EQ(Shown(7, 21, 40), std::string(20, ' '));
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(EditFileTest, MouseOnTheRightColumn) {
  WriteMessage(Numbered(40));
  // Mouse cells count from 0: screen column 80 is mouse column 79, screen row r is r - 1.
  Click(1, 79, 23);  // the lower arrow: Down
  Click(1, 79, 23);
  EditAndLook();
  EXPECT_EQ(Counter(), "  3/ 40");
  Click(1, 79, 22);  // the lower triangle: End
  EditAndLook();
  EXPECT_EQ(Counter(), " 40/ 40");
  Click(1, 79, 22);
  Click(1, 79, 1);  // the upper arrow: Up
  Click(1, 10, 1);  // elsewhere: nothing
  EditAndLook();
  EXPECT_EQ(Counter(), " 39/ 40");
  Click(1, 79, 22);
  Click(1, 79, 2);  // the upper triangle: Home
  EditAndLook();
  EXPECT_EQ(Counter(), "  1/ 40");
  // Held down, the arrow repeats.
  at = std::max(at, clock.NowMs());
  term.Push(Press(1, 79, 23), at += 50);
  term.Push(Release(1, 79, 23), at += 200);
  EditAndLook();
  EXPECT_GT(std::stoi(Counter().substr(0, 3)), 5);
  // The right button leaves, once released.
  Play({Press(2, 40, 10), Release(2, 40, 10)});
  // Called without StopWaiting, because here the editor has to return by itself.
  Edit();
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(EditFileTest, AltAIsRefusedOnSignedAndCollaredFiles) {
  // The ring has keys to offer, so a lack of keys cannot explain the refusal. Each marker stands
  // on the second line, behind ordinary text.
  WriteRing(test::NumberedKeys(2));
  for (const char* marker : {"-----BEGIN PGP SIGNED MESSAGE-----", ">PGP-Collar<"}) {
    WriteMessage({"hello", marker, "text"});
    Play({K(0x1E)});
    EditAndLook();
    EXPECT_TRUE(ShownSomewhere("Message is signed. Remove signature and try again")) << marker;
  }
}

// Space tags a key and also moves the bar down, so Space, Down, Space tags keys 1 and 3. The block
// goes in after the line under the bar, between "first" and "last".
TEST_F(EditFileTest, AltAInsertsTheTaggedKeysWithTheirComments) {
  // With this setting each added key brings two Comment lines, one with its user ID and one with
  // its size, ID and date.
  settings.KeyComment = 2;
  WriteRing(test::NumberedKeys(3));
  WriteMessage({"first", "last"});
  // Keys 1 and 3 tagged in "Choose key to add", then Enter.
  EditThenLeave({K(0x1E), Ch(' '), K(key::Down), Ch(' '), K(key::Enter)}, 'y');
  const std::string saved = Message();
  std::vector<std::string> want = {"first"};
  // The extracts only carried the block into the text: nothing of them is left.
  EXPECT_FALSE(testutil::Exists(dir.File(TmpKeysAscName)));
  EXPECT_FALSE(testutil::Exists(dir.File(TmpKeysPgpName)));
  std::string line;
  const uint16_t count = ReadKeyring(ring, list, settings.PgpVersion);
  // The block as the extraction writes it for these keys.
  testutil::TempDir out;
  // Separate tags and a separate directory keep this reference extraction away from the editor's
  // own tags, which are checked at the end.
  KeyTags picked;
  picked.SetTag(1, true);
  picked.SetTag(3, true);
  ExtractTaggedKeys(list, picked, ring, count, 3,
                    ExtractSetup{out.Path(), settings.PgpVersion, env.PgpDir});
  const std::string asc = testutil::ReadBytes(out.File(TmpKeysAscName));
  ASSERT_FALSE(asc.empty());
  for (size_t pos = 0; pos < asc.size();) {
    const size_t end = asc.find('\n', pos);
    line = asc.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    want.push_back(line);
    // The Comment lines belong right after the Version line, both for key 1 and then both for key
    // 3.
    if (line.starts_with("Version:")) {
      for (uint16_t k : {1, 3}) {
        want.push_back("Comment: Key for user ID: " + list[k].UserId);
        want.push_back("Comment: " + IntToStr(list[k].Bits) + "-bit key, Key ID " +
                       HexLong(list[k].KeyId) + ", created " + FormatKeyDate(list[k].Created));
      }
    }
    pos = end + 1;
  }
  want.push_back("last");
  EXPECT_EQ(saved, DosText(want));
  EXPECT_NE(saved.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos);
  // Adding the keys also clears their tags.
  EXPECT_EQ(tags.IsTagged(1), false);
  EXPECT_EQ(tags.IsTagged(3), false);
}

TEST_F(EditFileTest, AltAOnAnEmptyTextAndCancelled) {
  WriteRing(test::NumberedKeys(2));
  WriteMessage({"only"});
  // Cancelled: nothing changes and nothing is asked.
  EditThenLeave({K(0x1E), K(key::Esc)}, 'y');
  EXPECT_EQ(Message(), DosText({"only"}));
  term.DiscardInput();
  kbd.FlushKeyboard();
  // Into an empty text the block becomes the text, the bar on its first line.
  EditThenLeave({K(key::Del), K(0x1E), K(key::Enter)}, 'y');
  // Nothing was tagged, so Enter took the key under the bar. Searching backwards from position 0
  // can match only at the very start of the file.
  EXPECT_EQ(Message().rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n", 0), 0u);
}

TEST_F(EditFileTest, AltFInsertsTheFingerprintLineAtTheBar) {
  WriteRing(test::NumberedKeys(3));
  WriteMessage({"one", "two"});
  // The first Down puts the bar on "two"; the second moves inside the key list to key 2. Unlike
  // the key block, the fingerprint line goes in before the bar's line.
  EditThenLeave({K(key::Down), K(0x21), K(key::Down), K(key::Enter)}, 'y');
  ReadKeyring(ring, list, settings.PgpVersion);
  ComputeFingerprint(ring, list[2]);
  // Without a fingerprint the comparison below would prove nothing about its digits.
  ASSERT_FALSE(list[2].Fingerprint.empty());
  EXPECT_EQ(Message(), DosText({"one", " Fingerprint:" + list[2].Fingerprint, "two"}));
}

TEST_F(EditFileTest, AltFTitleNamesTheKeyring) {
  WriteRing(test::NumberedKeys(3));
  WriteMessage({"one"});
  Play({K(0x21)});
  EditAndLook();
  EXPECT_TRUE(ShownSomewhere("Fingerprint to add [" + ring + "]"));
}

TEST_F(EditFileTest, AltEWithoutAnEditorAndWithOne) {
  testutil::ScopedEnv env;  // no editor of the user's either
  env.Set("VISUAL", nullptr);
  env.Set("EDITOR", nullptr);
  WriteMessage({"one"});
  Play({K(0x12)});
  EditAndLook();
  EXPECT_TRUE(ShownSomewhere("Editor not defined in WENDAX.CFG!"));

  // The editor rewrites the file; the viewer shows what it left and keeps Changed.
  settings.Editor = "EDIT !F";
  std::string edited;
  // Stands in for the external program: it records the path it is given and rewrites that file, as
  // an editor would.
  ctx.RunExternalEditor = [&](const std::string& f) {
    edited = f;
    testutil::WriteBytes(f, DosText({"new 1", "new 2", "new 3"}));
  };
  Play({K(key::End), K(0x12)});
  EditAndLook();
  EXPECT_EQ(edited, message);
  EXPECT_EQ(TextRow(1), Padded("new 1"));
  EXPECT_EQ(TextRow(3), Padded("new 3"));
  // Three new lines end on row 4, so a tilde on row 5 shows that the text was replaced and not
  // added to.
  EXPECT_EQ(Shown(5, 1, 79), Padded("~"));
  EXPECT_EQ(Counter(), "  1/  3");
}

// The signature's words in the top edge, right of the title: a signer's name in its own
// characters, a double-width one never past the room (the corner and its line stay).
TEST_F(EditFileTest, SignatureWordsInTheTopEdgeInTheirOwnCharacters) {
  WriteMessage({"one"});
  std::u32string words;
  size_t asked = 0;
  ctx.SignatureWords = [&](size_t room) {
    asked = room;
    return words;
  };
  words = U"Good signature: \u0418\u0432\u0430\u043D";
  EditAndLook();
  ASSERT_GT(asked, 0u);
  int at = 0;
  for (int x = 1; x <= 80 && !at; ++x)
    if (ShownChars(1, x, x)[0] == U'\u0418') at = x;
  ASSERT_GT(at, 0);
  EXPECT_EQ(ShownChars(1, at - 17, at + 4), U" Good signature: \u0418\u0432\u0430\u043D ");
}

// As wide as the room allows, in double-width characters: whole ones only, then a blank,
// the frame's line and its corner.
TEST_F(EditFileTest, DoubleWidthSignatureWordsKeepTheCorner) {
  WriteMessage({"one"});
  ctx.SignatureWords = [&](size_t room) {
    return CutToCells(std::u32string(40, U'\u5C71'), static_cast<int>(room));
  };
  EditAndLook();
  const std::u32string edge = ShownChars(1, 1, 80);
  const size_t at = edge.find(U'\u5C71');
  ASSERT_NE(at, std::u32string::npos);
  size_t x = at;
  while (x + 1 < edge.size() && edge[x] == U'\u5C71' && edge[x + 1] == WideTail) x += 2;
  EXPECT_GT(x, at + 10);
  EXPECT_EQ(edge[x], U' ');
  EXPECT_EQ(edge.back(), U'\u2510');  // ┐
  for (size_t i = x + 1; i + 1 < edge.size(); ++i) EXPECT_EQ(edge[i], U'\u2500') << i;
}

TEST_F(EditFileTest, AFileThatCannotBeReadIsNamed) {
  StopWaiting([&] { Edit(1, dir.File("MISSING.MSG")); });
  EXPECT_TRUE(ShownSomewhere("Could not read "));
  EXPECT_TRUE(ShownSomewhere("MISSING.MSG"));
  // Opening a missing file must not create it.
  EXPECT_FALSE(testutil::Exists(dir.File("MISSING.MSG")));
}

}  // namespace
}  // namespace wx
