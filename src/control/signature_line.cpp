#include "control/signature_line.h"

#include "platform/cp437.h"

namespace wx {

namespace {

constexpr size_t RoomLeftOfMenu = 39;  // the main menu's frame stands in column 40

}  // namespace

std::string SignatureLineText(const SignatureVerdict& verdict) {
  const std::string words = SignatureWords(verdict, RoomLeftOfMenu - 2);
  return words.empty() ? std::string() : "\xFE " + words;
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
  sv_.Ui.Kbd.Pump().WhenWaiting([this] {
    glance_.Start(sv_.Env.MessageFile);
    Watch();
  });
}

void SignatureLine::StartScreenShown(bool shown) {
  shown_ = shown;
  if (shown) DrawRow();
}

void SignatureLine::AfterChoice() {
  if (row_ == 0) return;
  if (!sv_.Settings.SignatureStatus) {  // turned off in WENDAX.CFG meanwhile
    glance_.Clear();
    Watch();
    if (shown_) DrawRow();
    return;
  }
  if (!glance_.MessageChanged()) return;
  glance_.Start(sv_.Env.MessageFile);  // the old verdict goes with it
  Watch();
  if (shown_) DrawRow();
}

std::string SignatureLine::Words(size_t room) const {
  const auto& v = glance_.Verdict();
  return v ? SignatureWords(*v, room) : std::string();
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
  const std::string line = v ? SignatureLineText(*v) : std::string();
  ScreenBuffer& screen = sv_.Ui.Con.Screen();
  for (size_t i = 0; i < RoomLeftOfMenu; ++i) {
    Cell& cell = screen.At(static_cast<int>(i) + 1, row_);
    cell = i < line.size() ? Cell{Cp437ToUnicode(static_cast<uint8_t>(line[i])), attr_} : sky_[i];
  }
}

}  // namespace wx
