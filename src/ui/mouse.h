// The mouse service over the terminal's mouse reports. Cells count from 0; without a
// mouse every operation does nothing and reports no buttons.
#pragma once

#include "ui/input_pump.h"

namespace wx {

struct MouseReading {
  bool Left = false, Right = false, Middle = false;
  int Col = 0, Row = 0;
};

class Mouse {
 public:
  explicit Mouse(InputPump& pump) : pump_(pump) {}

  bool MouseReset();  // remembers whether a mouse is present
  bool Present() const { return present_; }
  void ShowMouse() {}
  void HideMouse() {}
  MouseReading MouseStatus();                       // polls once, a few ms at most
  MouseReading Where() const;                       // the pointer cell now, without polling
  void MouseMoveTo(int col, int row);               // only recorded
  bool WaitButtonRelease(int button);               // 1 left, 2 right, 3 middle
  bool MouseClicked();

 private:
  InputPump& pump_;
  bool present_ = false;
};

}  // namespace wx
