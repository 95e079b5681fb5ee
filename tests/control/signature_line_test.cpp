// The start screen's signature line on the in-memory screen, with the PGP test double as
// the PGP program: the row is kept at once and the menu's key wait draws the line when the
// verdict comes, cut where the menu's frame begins; a changed message takes its line away
// until its own verdict comes; SIGNATURESTATUS=NO keeps the row as it was.
#include "control/signature_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/ui_services_fixture.h"
#include "platform/cp437.h"
#include "doubles/pgp_double_script.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

const std::string Signed =
    "To: Joe\r\n\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nHello\r\n"
    "-----BEGIN PGP SIGNATURE-----\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n";

class SignatureLineTest : public test::UiServicesFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(::symlink(test::PgpDoublePath().c_str(), pgp_.File("pgp").c_str()), 0);
    env_.PgpDir = pgp_.Path();
    env_.WorkDir = pgp_.Path();
    env_.MessageFile = pgp_.File("MSG.MSG");
    testutil::WriteBytes(env_.MessageFile, Signed);
    FillPattern();
    sky_ = Row(6, 1, 39);
    con.GotoXY(1, 6);
  }
  void Verdict(const std::string& line) {
    script_.Reset();
    script_.AnswersSignatureStatus().Print(std::string(SignatureFormat) + "\n").Exit(0).NextRun();
    script_.Sleep(100).Print(line + "\n").Exit(0);
  }
  // The menu's key wait, until the row changes or two seconds have passed.
  std::string WaitForRow(const std::string& before) {
    for (int i = 0; i < 400 && Row(6, 1, 39) == before; ++i) pump.PumpOne(5);
    return Row(6, 1, 39);
  }

  testutil::TempDir pgp_, scriptDir_;
  test::PgpDoubleScript script_{scriptDir_.Path()};
  Settings settings_;
  PgpEnvironment env_;
  Services sv_{ui, settings_, env_};
  std::string sky_;
};

TEST_F(SignatureLineTest, TheLineComesWhileTheMenuWaits) {
  Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF - Bartholomew Fitzgerald-Huntington <b@x>");
  const std::string right = Row(6, 40, 80);
  SignatureLine line(sv_);
  line.Start();
  EXPECT_EQ(con.WhereY(), 7);          // the next start-up line goes below it
  EXPECT_EQ(Row(6, 1, 39), sky_);      // nothing yet: the menu does not wait
  EXPECT_EQ(pump.Watched(), -1);       // the check starts once the menu is shown
  line.StartScreenShown(true);
  const std::string shown = WaitForRow(sky_);
  EXPECT_EQ(shown, "\xFE Good signature: Barth (not certified)");
  EXPECT_EQ(Row(6, 40, 80), right);  // the menu's side untouched
  EXPECT_EQ(Attr(1, 6), con.TextAttr());
  EXPECT_EQ(Utf8(line.Words(60)), "Good signature: Bartholomew Fitzgerald-Hunti (not certified)");

  // The message changes (an operation rewrote it): the old line goes, the new one comes.
  Verdict("SIGSTATUS BAD 0123456789ABCDEF - Bart");
  testutil::WriteBytes(env_.MessageFile, Signed + "changed\r\n");
  line.AfterChoice();
  EXPECT_EQ(Row(6, 1, 39), sky_);
  EXPECT_TRUE(line.Words(60).empty());
  EXPECT_EQ(WaitForRow(sky_).substr(0, 15), "\xFE BAD signature");
}

// A UTF-8 name in its own characters, a double-width one two cells a character, cut so
// that no half of one is left and the menu's side stays; a PGP 2.x name in the DOS code
// page as it always was.
TEST_F(SignatureLineTest, NamesInTheirOwnCharacters) {
  const std::string right = Row(6, 40, 80);
  const struct {
    std::string Name;
    std::u32string Line;
  } cases[] = {
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", U"\u25A0 Good signature: \u0418\u0432\u0430\u043D"},
      {"J\x94rg", U"\u25A0 Good signature: J\u00F6rg"},
      // 山 x 12: 24 cells, 19 left after the words: 9 characters and the sky.
      {[] {
         std::string s;
         for (int i = 0; i < 12; ++i) s += "\xE5\xB1\xB1";
         return s;
       }(),
       U"\u25A0 Good signature: " + std::u32string(9, U'\u5C71')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF u " + c.Name);
    const std::string before = Row(6, 1, 39);  // the sky, or the case before's line
    SignatureLine line(sv_);
    line.Start();
    line.StartScreenShown(true);
    WaitForRow(before);
    std::u32string shown;
    for (int x = 1; x <= 39; ++x)
      if (const char32_t ch = con.Screen().At(x, 6).Ch; ch != WideTail) shown.push_back(ch);
    EXPECT_EQ(shown.substr(0, c.Line.size()), c.Line);
    EXPECT_EQ(Row(6, 40, 80), right);
    con.GotoXY(1, 6);
  }
}

TEST_F(SignatureLineTest, NotWhileAnotherScreenIsShown) {
  Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF u Joe");
  SignatureLine line(sv_);
  line.Start();
  int redraws = 0;
  line.OnWords([&redraws] { ++redraws; });
  for (int i = 0; i < 400 && redraws == 0; ++i) pump.PumpOne(5);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(Row(6, 1, 39), sky_);  // the start screen is not what is shown
  line.StartScreenShown(true);
  EXPECT_EQ(Row(6, 1, 21), "\xFE Good signature: Joe");
}

// A menu choice stops a check still under way (it would compete with what the user waits
// for), and the check is made again once the menu waits after it; a message the choice
// left as it was keeps its verdict, with no check of its own again.
TEST_F(SignatureLineTest, AChoiceStopsTheCheckAndOnlyWhatItStoppedOrChangedIsCheckedAgain) {
  Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF u Joe");
  SignatureLine line(sv_);
  line.Start();
  line.StartScreenShown(true);
  pump.PumpOne(5);  // the menu waits: the check starts
  ASSERT_GE(pump.Watched(), 0);
  line.StartScreenShown(false);  // a choice, before the verdict
  EXPECT_EQ(pump.Watched(), -1);
  Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF u Joe");  // the check made again
  line.AfterChoice();
  EXPECT_EQ(pump.Watched(), -1);  // not before the menu waits again
  line.StartScreenShown(true);
  EXPECT_EQ(WaitForRow(sky_).substr(0, 21), "\xFE Good signature: Joe");
  const size_t checked = script_.Runs().size();
  EXPECT_EQ(checked, 2u);

  // Check signature, Esc from a menu: the message as it was keeps its line.
  for (int choice = 0; choice < 2; ++choice) {
    line.StartScreenShown(false);
    line.AfterChoice();
    line.StartScreenShown(true);
    for (int i = 0; i < 20; ++i) pump.PumpOne(5);
    EXPECT_EQ(pump.Watched(), -1);
    EXPECT_EQ(Row(6, 1, 21), "\xFE Good signature: Joe");
  }
  EXPECT_EQ(script_.Runs().size(), checked);

  // Rewritten (Sign, Decrypt, Collar, an edit): a new inode, or the same file grown.
  Verdict("SIGSTATUS BAD 0123456789ABCDEF - Joe");
  testutil::WriteBytes(env_.MessageFile + ".new", Signed + "x\r\n");
  ASSERT_EQ(::rename((env_.MessageFile + ".new").c_str(), env_.MessageFile.c_str()), 0);
  line.StartScreenShown(false);
  line.AfterChoice();
  line.StartScreenShown(true);
  EXPECT_EQ(Row(6, 1, 39), sky_);  // the old verdict is gone at once
  EXPECT_EQ(WaitForRow(sky_).substr(0, 15), "\xFE BAD signature");
}

TEST_F(SignatureLineTest, TurnedOff) {
  settings_.SignatureStatus = false;
  Verdict("SIGSTATUS GOODSIG 0123456789ABCDEF u Joe");
  SignatureLine line(sv_);
  line.Start();
  line.StartScreenShown(true);
  EXPECT_EQ(con.WhereY(), 6);
  EXPECT_EQ(pump.Watched(), -1);
  EXPECT_TRUE(script_.Runs().empty());
}

}  // namespace
}  // namespace wx
