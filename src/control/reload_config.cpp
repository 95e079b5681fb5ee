#include "control/reload_config.h"

#include "control/load_settings.h"
#include "control/start_screen.h"

namespace wx {

void ApplyExplodeWindows(Ui& ui, const Settings& settings) {
  ui.windows.SetExplodeDelay(settings.ExplodeWindows ? 2 : 0);
}

void ReloadConfiguration(Ui& ui, Settings& settings, const std::string& programDir) {
  LoadSettings(settings, ui.colors, programDir, [&ui](const std::string& line) { ui.con.WriteLine(line); });
  ApplyExplodeWindows(ui, settings);
  DrawTitleAndLogo(ui.con, ui.colors);
}

}  // namespace wx
