// The message viewer's F1 box, and the online help viewer's: their commands, one a row.
#pragma once

#include <cstdint>

#include "ui/ui.h"

namespace wx {

// The box (20, 6)-(60, 15) titled "Help" until a key (consumed) or the right button.
void ShowEditorHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);
// The same box with the keys of the read-only help viewer.
void ShowHelpViewerHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);

}  // namespace wx
