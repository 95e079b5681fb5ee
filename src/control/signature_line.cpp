#include "control/signature_line.h"

#include "platform/char_width.h"
#include "platform/cp437.h"

namespace wx {

namespace {

constexpr size_t RoomLeftOfMenu = 39;  // the main menu's frame stands in column 40

}  // namespace

std::u32string SignatureLineText(const SignatureVerdict& verdict) {
  const std::u32string words = SignatureWords(verdict, RoomLeftOfMenu - 2);
  return words.empty() ? std::u32string() : Cp437ToUnicode(0xFE) + (U" " + words);  // ■
}

SignatureLine::~SignatureLine() {
  InputPump& pump = sv_.Ui.Kbd.Pump();
  pump.WhenWaiting(nullptr);
  if (pump.Watched() == glance_.Fd() && glance_.Fd() >= 0) pump.Watch(-1, nullptr);
}

void SignatureLine::Start() {
  if (!sv_.Settings.SignatureStatus) return;
  Console& con = sv_.Ui.Con;
  if (row_ == 0) {
    // The row is kept whatever the check finds: the line comes later, in its place.
    row_ = con.GetRegion().Top + con.WhereY() - 1;
    attr_ = con.TextAttr();
    for (size_t i = 0; i < RoomLeftOfMenu; ++i)
      sky_[i] = con.Screen().At(static_cast<int>(i) + 1, row_);
    con.WriteLine();
  }
  // The check starts once the menu is on the screen, so that it never comes later.
  StartWhenWaiting();
}

void SignatureLine::StartWhenWaiting() {
  startPending_ = true;
  sv_.Ui.Kbd.Pump().WhenWaiting([this] {
    startPending_ = false;
    glance_.Start(sv_.Env.MessageFile);
    Watch();
  });
}

void SignatureLine::StartScreenShown(bool shown) {
  shown_ = shown;
  if (shown) {
    DrawRow();
    return;
  }
  if (glance_.Fd() < 0 && !startPending_) return;
  // No verdict yet: the check waits until the choice is done.
  sv_.Ui.Kbd.Pump().WhenWaiting(nullptr);
  startPending_ = false;
  glance_.Stop();
  Watch();
  stopped_ = true;
}

void SignatureLine::AfterChoice() {
  if (row_ == 0) return;
  if (!sv_.Settings.SignatureStatus) {  // turned off in WENDAX.CFG meanwhile
    stopped_ = false;
    glance_.Clear();
    Watch();
    if (shown_) DrawRow();
    return;
  }
  Resume();
  if (shown_) DrawRow();
}

void SignatureLine::Resume() {
  if (row_ == 0 || !sv_.Settings.SignatureStatus || startPending_) return;
  const bool changed = glance_.MessageChanged();
  if (!changed && !stopped_) return;
  stopped_ = false;
  if (changed) glance_.Clear();  // the old verdict goes at once, the new one comes later
  Watch();
  StartWhenWaiting();
}

std::u32string SignatureLine::Words(size_t room) const {
  const auto& v = glance_.Verdict();
  return v ? SignatureWords(*v, room) : std::u32string();
}

void SignatureLine::Watch() {
  InputPump& pump = sv_.Ui.Kbd.Pump();
  if (glance_.Fd() >= 0) {
    pump.Watch(glance_.Fd(), [this] { Ready(); });
  } else {
    pump.Watch(-1, nullptr);
  }
}

void SignatureLine::Ready() {
  const bool came = glance_.Take();
  Watch();
  if (!came) return;
  if (glance_.MessageChanged()) {  // a verdict on a message that is no longer there
    AfterChoice();
    return;
  }
  if (shown_) DrawRow();
  if (viewerRedraw_) viewerRedraw_();
}

void SignatureLine::DrawRow() {
  if (row_ == 0) return;
  const auto& v = glance_.Verdict();
  const std::u32string line = v ? SignatureLineText(*v) : std::u32string();
  ScreenBuffer& screen = sv_.Ui.Con.Screen();
  // The words (a double-width character in two cells, never past the room), then the sky.
  size_t col = 0;
  for (const char32_t ch : line) {
    const int width = CharWidth(ShownChar(ch));
    if (width == 0) continue;
    if (col + static_cast<size_t>(width) > RoomLeftOfMenu) break;
    screen.At(static_cast<int>(col) + 1, row_) = Cell{ShownChar(ch), attr_};
    if (width == 2) screen.At(static_cast<int>(col) + 2, row_) = Cell{WideTail, attr_};
    col += static_cast<size_t>(width);
  }
  for (; col < RoomLeftOfMenu; ++col) screen.At(static_cast<int>(col) + 1, row_) = sky_[col];
}

}  // namespace wx
