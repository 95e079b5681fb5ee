/*
 * Settings and colours are loaded first because the steps after it depend on them: the monochrome
 * palette must replace the loaded colours before the title is redrawn with them.
 */
#include "control/reload_config.h"

#include "control/load_settings.h"
#include "control/start_screen.h"

namespace wx {

void ApplyExplodeWindows(Ui& ui, const Settings& settings) {
  ui.Windows.SetExplodeDelay(settings.ExplodeWindows ? 2 : 0);
}

void ReloadConfiguration(Ui& ui, Settings& settings, const std::string& programDir) {
  LoadSettings(settings, ui.Colors, programDir, [&ui](const std::string& line) { ui.Con.WriteLine(line); });
  if (ui.Con.Term().Monochrome()) ui.Colors = MonochromeColors();
  ApplyExplodeWindows(ui, settings);
  DrawTitleAndLogo(ui.Con, ui.Colors);
}

}  // namespace wx
