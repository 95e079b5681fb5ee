// The signature's line of the start screen ("■ Good signature: Joe Sysop <2:999/5>", cut to
// the room left of the main menu) and the same words for the message viewer's top edge.
// The check runs in the background while the menu is there; the key wait watches its
// pipe, and the line is drawn when the verdict comes, on the start screen's row kept for
// it, whenever the start screen is the screen shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "message/signature_glance.h"
#include "control/services.h"

namespace wx {

// The start screen's line for a verdict, or empty when there is none to show.
std::u32string SignatureLineText(const SignatureVerdict& verdict);

class SignatureLine {
 public:
  explicit SignatureLine(Services& sv) : sv_(sv), glance_(sv.Env, sv.Settings) {}
  ~SignatureLine();
  SignatureLine(const SignatureLine&) = delete;
  SignatureLine& operator=(const SignatureLine&) = delete;

  // Keeps the cursor's row for the line (the next start-up line goes below it) and starts
  // the check of the message when the key wait first finds nothing to do: the menu is on
  // the screen by then. Nothing when SIGNATURESTATUS is off.
  void Start();
  // Whether the start screen is what the user sees (the main menu over it). Hidden, a
  // menu choice begins: a check still under way is stopped, so that it never competes
  // with what the user waits for (a check of its own, PGP on a large message).
  void StartScreenShown(bool shown);
  // After a menu choice: a message that has changed is checked again, its old line gone;
  // a check the choice stopped is made again. Either starts once the menu waits again,
  // the choice's result shown and gone. A message left as it was keeps its line.
  void AfterChoice();
  // A screen that shows the words (the message viewer) opens: a check the choice stopped
  // starts again when that screen waits.
  void Resume();

  // The words for the viewer's top edge (at most room characters), empty while there are
  // none; redraw (null: none) runs when they come.
  std::u32string Words(size_t room) const;
  void OnWords(std::function<void()> redraw) { viewerRedraw_ = std::move(redraw); }

 private:
  void Watch();
  void Ready();
  void DrawRow();
  // The check of the message as it is then, at the next wait for a key.
  void StartWhenWaiting();

  Services& sv_;
  SignatureGlance glance_;
  int row_ = 0;  // the start screen's row for the line; 0 when none is kept
  uint8_t attr_ = 0x07;
  std::array<Cell, 39> sky_{};  // what the row held before the line (the start screen's sky)
  bool shown_ = false;
  bool startPending_ = false;  // StartWhenWaiting has not run its check yet
  bool stopped_ = false;       // a choice stopped a check before its verdict
  std::function<void()> viewerRedraw_;
};

}  // namespace wx
