// After WENDAX.CFG was edited from the main menu: read it again (absent keys keep their
// values), set the exploding-window delay anew and redraw the title and logo.
#pragma once

#include <string>

#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

void ApplyExplodeWindows(Ui& ui, const Settings& settings);
void ReloadConfiguration(Ui& ui, Settings& settings, const std::string& programDir);

}  // namespace wx
