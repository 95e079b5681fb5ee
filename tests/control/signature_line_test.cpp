// The start screen's signature line on the in-memory screen, with the PGP test double as
// the PGP program: the row is kept at once and the menu's key wait draws the line when the
// verdict comes, cut where the menu's frame begins; a changed message takes its line away
// until its own verdict comes; SIGNATURESTATUS=NO keeps the row as it was.
#include "control/signature_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/ui_services_fixture.h"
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
    script_.Print(std::string(SignatureFormat) + "\n").Exit(0).NextRun();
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
  EXPECT_EQ(line.Words(60), "Good signature: Bartholomew Fitzgerald-Hunti (not certified)");

  // The message changes (an operation rewrote it): the old line goes, the new one comes.
  Verdict("SIGSTATUS BAD 0123456789ABCDEF - Bart");
  testutil::WriteBytes(env_.MessageFile, Signed + "changed\r\n");
  line.AfterChoice();
  EXPECT_EQ(Row(6, 1, 39), sky_);
  EXPECT_EQ(line.Words(60), "");
  EXPECT_EQ(WaitForRow(sky_).substr(0, 15), "\xFE BAD signature");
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
