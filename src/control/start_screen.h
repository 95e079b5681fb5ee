// The start screen: a sky of dots, the title line and the block-letter logo; the
// start-up messages follow from row 5.
#pragma once

#include "ui/colors.h"
#include "ui/console.h"

namespace wx {

void DrawStartScreen(Console& con, const ColorSet& colors);
// The title line and the logo alone (redrawn after WENDAX.CFG was edited).
void DrawTitleAndLogo(Console& con, const ColorSet& colors);

}  // namespace wx
