// The message viewer's F1 box: its commands, one a row.
#pragma once

#include <cstdint>

#include "ui/ui.h"

namespace wx {

// The box (20, 6)-(60, 15) titled "Help" until a key (consumed) or the right button.
void ShowEditorHelp(Ui& ui, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);

}  // namespace wx
