/*
 * These tests pin down how WENDAX.CFG is read, at two levels. Each writes bytes into a temporary
 * directory, then either walks the raw pairs with PairFile or runs LoadSettings and looks at the
 * resulting fields. The lower level settles cutting, trimming and sections; the upper one settles
 * which values are accepted and what a rejected value leaves behind. Lines that LoadSettings
 * reports go through a callback into a shared list, which has to be emptied before a load if it is
 * to speak for that load alone.
 */
#include "control/load_settings.h"

#include <gtest/gtest.h>

#include <random>

#include "control/pair_file.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::TempDir;

class ConfigTest : public ::testing::Test {
 protected:
  // Each call has to replace the earlier content: the table in Values loads one file after another
  // under this same name.
  void Write(const std::string& text) { testutil::WriteBytes(dir_.File("WENDAX.CFG"), text); }
  // The settings and the colours WENDAX.CFG gives.
  struct Loaded : Settings {
    // LoadSettings takes the colours as a separate argument; holding them here lets a check
    // function look at everything through one object.
    ColorSet Colors;
  };
  // The settings are taken by value and returned, so the caller's object stays as it was. Without
  // a second argument the load starts from the defaults; with one it acts as a reload over
  // existing values. Clearing the list first ties its lines to this load.
  Loaded Load(const std::string& text, Loaded s = {}) {
    Write(text);
    lines_.clear();
    LoadSettings(s, s.Colors, dir_.Path(), [this](const std::string& l) { lines_.push_back(l); });
    return s;
  }
  // Returns the pairs in file order, before any key is given a meaning. One KeyValuePair is filled
  // again and again, so each result must be copied into the vector before the next call.
  std::vector<KeyValuePair> Pairs(const std::string& text) {
    Write(text);
    PairFile f(dir_.Path());
    EXPECT_TRUE(f.OpenPairFile("WENDAX.CFG"));
    std::vector<KeyValuePair> pairs;
    KeyValuePair p;
    while (f.NextPair(p)) pairs.push_back(p);
    f.ClosePairFile();
    return pairs;
  }
  TempDir dir_;
  // What LoadSettings reported through its callback, one entry per line.
  std::vector<std::string> lines_;
};

// Fourteen lines go in and seven pairs come out. Comments, empty lines, lines without "=" and
// section lines yield none. "SECTIONAL" and a bare "SECTION" do not change the section either, as
// the key after them is still in "Colours  ". A bare LF ends a line as CR LF does, and the last
// line needs no line end.
TEST_F(ConfigTest, PairLines) {
  const auto pairs = Pairs(
      "; comment\r\n"
      "\r\n"
      "Key1 = value one  \r\n"
      "  Indented=x\r\n"
      "no equals sign\r\n"
      "Opt==a=b\r\n"
      "Blank=    \r\n"
      "section = Colours  \r\n"
      "K=" +
      std::string(50, 'v') +
      "\r\n"
      "SECTIONAL\r\n"
      "SECTION\r\n"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ=1\n"
      "SeCtIoN=" +
      std::string(30, 's') +
      "\n"
      "last=1");
  struct Want {
    std::string key, section, value;
  };
  // The limits show in the long entries: a key is cut to 20 characters (A to T of the alphabet), a
  // section name to 20 and a value to 40. Blanks around "=" go, and so do those at the end of a
  // value.
  const Want want[] = {
      {"Key1", "GLOBAL", "value one"},
      {"  Indented", "GLOBAL", "x"},  // leading blanks stay part of the key
      {"Opt", "GLOBAL", "=a=b"},      // only the first "=" separates
      {"Blank", "GLOBAL", ""},
      {"K", "Colours  ", std::string(40, 'v')},  // a section name keeps trailing blanks
      {"ABCDEFGHIJKLMNOPQRST", "Colours  ", "1"},
      {"last", std::string(20, 's'), "1"},
  };
  // This must stop the test on a mismatch, because the loop below indexes the expected array by
  // the number of pairs found.
  ASSERT_EQ(pairs.size(), std::size(want));
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].Key, want[i].key) << i;
    EXPECT_EQ(pairs[i].Section, want[i].section) << i;
    EXPECT_EQ(pairs[i].Value, want[i].value) << i;
  }
}

TEST_F(ConfigTest, OpenLooksInTheProgramDirectoryInAnyCase) {
  // Load() is not used here since it writes the name in upper case; this file exists in lower case
  // only.
  testutil::WriteBytes(dir_.File("wendax.cfg"), "DELAY=3\r\n");
  Loaded s;
  LoadSettings(s, s.Colors, dir_.Path(), [this](const std::string& l) { lines_.push_back(l); });
  EXPECT_EQ(s.Delay, 3);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ConfigTest, MissingFileWritesTheLineAndKeepsValues) {
  Loaded s;
  // A value other than the default 0, so that keeping it can be told from resetting it.
  s.Delay = 9;
  LoadSettings(s, s.Colors, dir_.File("nowhere") + "/",
               [this](const std::string& l) { lines_.push_back(l); });
  // It names the directory looked in (without the slash at its end), in code page 437.
  EXPECT_EQ(lines_, std::vector<std::string>{"\xFE Could not open WENDAX.CFG in " +
                                             dir_.File("nowhere") + "! Using defaults."});
  EXPECT_EQ(s.Delay, 9);
  lines_.clear();
  // The path comes in as UTF-8, where the u-umlaut is the two bytes C3 BC; the line must carry the
  // single code page 437 byte 81.
  LoadSettings(s, s.Colors, "/home/j\xC3\xBCrgen/.config/wendax/", [this](const std::string& l) { lines_.push_back(l); });
  EXPECT_EQ(lines_, std::vector<std::string>{
                        "\xFE Could not open WENDAX.CFG in /home/j\x81rgen/.config/wendax! Using defaults."});
}

TEST_F(ConfigTest, Values) {
  struct Case {
    std::string file;
    std::function<bool(const Loaded&)> check;
    const char* what;
  };
  // Every case starts from fresh defaults. Where a value should be ignored, a first line sets
  // DELAY to 4, so the outcomes differ: 4 means the second line was skipped, 0 means it was read
  // as zero. So "abc" and an empty value give 0, while 256, -1 and a huge number leave 4.
  const Case cases[] = {
      {"delay=5", [](const Loaded& s) { return s.Delay == 5; }, "lower-case key"},
      {" DELAY=5", [](const Loaded& s) { return s.Delay == 0; }, "indented key ignored"},
      {"DELAY = $1F", [](const Loaded& s) { return s.Delay == 31; }, "hexadecimal"},
      {"DELAY=+7", [](const Loaded& s) { return s.Delay == 7; }, "sign"},
      {"DELAY=4\nDELAY=abc", [](const Loaded& s) { return s.Delay == 0; }, "not a number is 0"},
      {"DELAY=4\nDELAY=", [](const Loaded& s) { return s.Delay == 0; }, "empty is 0"},
      {"DELAY=4\nDELAY=256", [](const Loaded& s) { return s.Delay == 4; }, "256 ignored"},
      {"DELAY=4\nDELAY=-1", [](const Loaded& s) { return s.Delay == 4; }, "-1 ignored"},
      {"DELAY=4\nDELAY=99999999999999999999999", [](const Loaded& s) { return s.Delay == 4; },
       "huge ignored"},
      {"DELAY=255", [](const Loaded& s) { return s.Delay == 255; }, "255 kept"},
      {"TITLECOLOR=$FF", [](const Loaded& s) { return s.Colors.TitleColor == 0xFF; }, "colour"},
      {"KEYCOMMENT=2", [](const Loaded& s) { return s.KeyComment == 2; }, "keycomment"},
      {"", [](const Loaded& s) { return s.DefaultChrs == "CP437"; }, "defaultchrs CP437"},
      {"defaultchrs=cp866 2", [](const Loaded& s) { return s.DefaultChrs == "cp866"; },
       "defaultchrs takes the name, not the level"},
      {"DEFAULTCHRS=", [](const Loaded& s) { return s.DefaultChrs == "CP437"; },
       "an empty defaultchrs keeps CP437"},
      {"ENCKLUDGE=off", [](const Loaded& s) { return !s.EncKludge; }, "enckludge off"},
      {"ENCKLUDGE=NO", [](const Loaded& s) { return s.EncKludge; }, "enckludge wants ON/OFF"},
      {"EXPLODEWINDOWS=no\nTAGLINEINSIGNATURE=No\nENCRYPTTOSELF=yes",
       [](const Loaded& s) {
         return !s.ExplodeWindows && !s.TaglineInSignature && s.EncryptToSelf;
       },
       "flags"},
      {"TAGLINEINSIGNATURE=off", [](const Loaded& s) { return s.TaglineInSignature; },
       "flags want YES/NO"},
      {"ADDRESSEEKEY=no", [](const Loaded& s) { return !s.AddresseeKey; }, "addresseekey off"},
      {"ADDRESSEEKEY=off", [](const Loaded& s) { return s.AddresseeKey; },
       "addresseekey wants YES/NO"},
      {"SIGNATURESTATUS=No", [](const Loaded& s) { return !s.SignatureStatus; },
       "signaturestatus off"},
      {"SIGNATURESTATUS=off", [](const Loaded& s) { return s.SignatureStatus; },
       "signaturestatus wants YES/NO"},
      {"EDITOR=vi !f +!w", [](const Loaded& s) { return s.Editor == "vi !f +!w"; },
       "editor keeps its letters"},
      {"VIEWCOMMAND=" + std::string(50, 'c'),
       [](const Loaded& s) { return s.ViewCommand == std::string(40, 'c'); }, "cut to 40"},
      {"PGPVERSION=2.6.3i", [](const Loaded& s) { return s.PgpVersion == "2.6.3i"; }, "version"},
      {"PGPOPTIONS=", [](const Loaded& s) { return s.PgpOptions == " "; }, "options empty"},
      {"PGPOPTIONS=+batchmode +x=y",
       [](const Loaded& s) { return s.PgpOptions == " +batchmode +x=y "; }, "options"},
      {"PGPOPTIONS=" + std::string(45, 'o'),
       [](const Loaded& s) { return s.PgpOptions == " " + std::string(40, 'o') + " "; },
       "options 42"},
      {"COLORS=1 2",
       [](const Loaded& s) {
         // Words fill the colours in a fixed order, and those without a word keep their default:
         // the third one stays 0x17.
         return s.Colors.NormalColor == 1 && s.Colors.BarColor == 2 && s.Colors.BorderColor == 0x17;
       },
       "two colours"},
      {"COLORS=1,2,3", [](const Loaded& s) { return s.Colors.NormalColor == 0x13; },
       "commas: one word, not a number"},
      {"COLORS=1 x 300 $4 5 6 7",
       [](const Loaded& s) {
         const ColorSet& c = s.Colors;
         // A bad word still uses up its place. "x" leaves BarColor at 0x70 and 300, being above
         // 255, leaves BorderColor at 0x17, yet $4 still lands in the fourth colour.
         return c.NormalColor == 1 && c.BarColor == 0x70 && c.BorderColor == 0x17 &&
                c.TitleColor == 4 && c.HighlightColor == 5 && c.TmNiceColor == 6;
       },
       "bad words skipped, seventh ignored"},
      {"COLORS=7", [](const Loaded& s) { return s.Colors.NormalColor == 7; }, "one colour"},
      {"SECTION=Colours\nDELAY=2", [](const Loaded& s) { return s.Delay == 2; },
       "keys after a section count"},
      {"SECTION DELAY=2", [](const Loaded& s) { return s.Delay == 0; }, "section is no key"},
      {"PGPKEY=1\nNETMAIL=2\nUNKNOWN=3", [](const Loaded& s) { return s.Delay == 0; },
       "without effect"},
      {"DELAY=1\r\n\x1A", [](const Loaded& s) { return s.Delay == 1; },
       "a Ctrl-Z at the end is the end-of-file mark"},
      {"DELAY=1\r\n\x1A\r\nDELAY=2", [](const Loaded& s) { return s.Delay == 2; },
       "a Ctrl-Z before more text is an ordinary character"},
  };
  for (const Case& c : cases) {
    const Loaded s = Load(c.file);
    EXPECT_TRUE(c.check(s)) << c.what;
    // Ignored keys and bad values are passed over silently; no case here may produce a line.
    EXPECT_TRUE(lines_.empty()) << c.what;
  }
}

TEST_F(ConfigTest, ReloadKeepsWhatTheFileNoLongerSays) {
  Loaded s = Load("EDITOR=joe !F\r\nDELAY=3\r\n");
  // The second file has no EDITOR line, and a missing key must not bring the default back.
  s = Load("DELAY=4\r\n", s);
  EXPECT_EQ(s.Editor, "joe !F");
  EXPECT_EQ(s.Delay, 4);
}

TEST_F(ConfigTest, LongLinesAreCutAt255) {
  // The value starts beyond the first 255 characters: the key is cut off with them.
  const std::string line = std::string(300, ' ') + "=1";
  // Cut at 255, the line of blanks has lost its "=" and gives no pair. "KEYCOMMENT=" takes 11
  // characters, so 244 digits survive the line limit and 40 of them the value limit.
  Loaded s = Load("DELAY=1\r\n" + line + "\r\nKEYCOMMENT=" + std::string(250, '1') + "2\r\n");
  EXPECT_EQ(s.Delay, 1);
  EXPECT_EQ(s.KeyComment, 0);  // 40 digits after the cut: out of range, line ignored
  // "A=" and 253 letters make exactly 255 characters. "TAIL" must be dropped up to the line end;
  // if it were taken as a line of its own, B would still have to come right after A.
  const auto pairs = Pairs("A=" + std::string(253, 'x') + "TAIL\r\nB=2");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].Key, "B");
}

TEST_F(ConfigTest, GarbageNeverCrashes) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % 3000, '\0');
    for (char& c : bytes) {
      const unsigned r = rng() % 10;
      // Plain random bytes would seldom form pairs; giving "=", line feed and blank a tenth of the
      // draws each yields many short lines with keys and values.
      c = r == 0 ? '=' : r == 1 ? '\n' : r == 2 ? ' ' : static_cast<char>(rng());
    }
    Loaded s = Load(bytes);
    // The 42 is the value limit of 40 plus the blank put on either side of the options.
    EXPECT_LE(s.PgpOptions.size(), 42u);
    EXPECT_LE(s.Editor.size(), 40u);
  }
  // One long line without any line end.
  Loaded s = Load("DELAY=7" + std::string(100000, 'q'));
  // The value begins with a 7 but runs on in letters, so as a whole it is not a number and counts
  // as 0.
  EXPECT_EQ(s.Delay, 0);
}

}  // namespace
}  // namespace wx
