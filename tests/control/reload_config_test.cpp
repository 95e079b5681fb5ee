/*
 * Reloads a configuration file into live settings and colours, and checks that the screen and the
 * window effects follow at once.
 */
#include "control/reload_config.h"

#include <fstream>

#include "common/ui_services_fixture.h"
#include "doubles/pgp_double_script.h"

namespace wx {
namespace {

using ReloadConfigTest = test::UiServicesFixture;

TEST_F(ReloadConfigTest, ChangesTakeEffectAtOnceAndAbsentKeysKeepTheirValues) {
  test::ScopedTempDir dir;
  Settings settings;
  ColorSet colors;
  // This Ui refers to the local colors, not the fixture's, so the reload changes the very set that
  // is checked below.
  Ui live{con, kbd, mouse, windows, colors, {}};
  settings.Editor = "nano !F";
  settings.ExplodeWindows = true;
  ApplyExplodeWindows(live, settings);
  EXPECT_EQ(windows.ExplodeDelay(), 2);
  std::ofstream(dir.File("wendax.cfg")) << "EXPLODEWINDOWS=NO\nHIGHLIGHTCOLOR=$4E\n";
  ReloadConfiguration(live, settings, dir.Path());
  EXPECT_EQ(windows.ExplodeDelay(), 0);
  EXPECT_EQ(colors.HighlightColor, 0x4E);
  EXPECT_EQ(settings.Editor, "nano !F");
  EXPECT_EQ(Attr(2, 1), 0x4E);  // the title is redrawn in the new colour
  EXPECT_EQ(Row(1, 2, 7), "Wendax");
}

}  // namespace
}  // namespace wx
