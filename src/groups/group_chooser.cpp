/*
 * Shows group names in a framed window, a page at a time, and turns the row picked into an index
 * into the whole name list. Pick gives -1 unless Open has succeeded. Its loop handles the page
 * keys itself, changing page_ and redrawing, and it leaves the window open so that the caller can
 * pick again.
 */
#include "groups/group_chooser.h"

#include <algorithm>

#include "platform/input_event.h"
#include "ui/pick_menu.h"
#include "ui/window_stack.h"

namespace wx {

namespace {

constexpr int X1 = 30, Y1 = 10, X2 = 45;
constexpr char Title[] = "Select Group";
constexpr uint16_t PageKeys[] = {key::PgDn, key::PgUp, 0};

}  // namespace

std::string GroupListText(const std::string& name) {
  std::string text = name;
  if (text.size() < 10) text.resize(10, ' ');
  return text;
}

GroupChooser::GroupChooser(Ui& ui, std::vector<std::string> names)
    : ui_(ui), names_(std::move(names)) {}

GroupChooser::~GroupChooser() {
  Close();
}

int GroupChooser::Pages() const {
  // Rounded up, and 1 for an empty list: 15 names give (15 + 13) / 14 = 2 pages.
  return std::max(1, (static_cast<int>(names_.size()) + GroupPageRows - 1) / GroupPageRows);
}

int GroupChooser::PageRows() const {
  // The rows of the first, fullest page; the window keeps this height on a shorter last page too.
  return std::min(static_cast<int>(names_.size()), GroupPageRows);
}

bool GroupChooser::Open() {
  const ColorSet& c = ui_.Colors;
  page_ = 0;
  open_ = ui_.Windows.OpenWindow(X1, Y1, X2, Y1 + 1 + std::max(PageRows(), 1), c.TitleColor,
                                 c.BorderColor, Title);
  if (open_ && Pages() > 1) DrawPage();
  return open_;
}

void GroupChooser::DrawPage() {
  const ColorSet& c = ui_.Colors;
  const int width = X2 - X1 + 1, bottom = PageRows() + 2;
  // Without this a shorter last page would leave names of the page before showing below its own.
  for (int row = 2; row < bottom; ++row)
    ui_.Windows.FillCharsAt(2, row, width - 2, ' ', c.BorderColor);
  // Drawing the frame again wipes the old page marks, so it has to come before the new ones.
  ui_.Windows.FrameWindow(FrameSetFor(ui_.Windows.FrameStyle()), Title, c.TitleColor,
                          c.BorderColor);
  if (page_ > 0) ui_.Windows.WriteStrAt(2, bottom, "PgUp", c.TitleColor);
  if (page_ + 1 < Pages()) ui_.Windows.WriteStrAt(width - 5, bottom, "PgDn", c.TitleColor);
}

int GroupChooser::Pick() {
  if (!open_ || names_.empty()) return -1;
  const ColorSet& c = ui_.Colors;
  for (;;) {
    const int first = page_ * GroupPageRows;
    const int shown = std::min(GroupPageRows, static_cast<int>(names_.size()) - first);
    std::vector<std::string> items;
    for (int i = 0; i < shown; ++i)
      items.push_back(GroupListText(names_[static_cast<size_t>(first + i)]));
    // The item rows in mouse cells, which count from 0: row 11 on the screen is row 10.
    const MouseArea area{X1, Y1, X2 - 1, Y1 + shown - 1};
    const uint16_t choice =
        PickMenu(ui_, items, 1, c.NormalColor, c.BarColor, c.HighlightColor, area, PageKeys);
    if (choice == key::PgDn || choice == key::PgUp) {
      const int next = choice == key::PgDn ? page_ + 1 : page_ - 1;
      if (next >= 0 && next < Pages()) {
        page_ = next;
        DrawPage();
      }
      continue;
    }
    // Choices count from 1: choice 3 on the second page is index 14 + 3 - 1 = 16.
    if (choice >= 1 && choice <= shown) return first + choice - 1;
    return -1;
  }
}

void GroupChooser::Close() {
  if (open_) ui_.Windows.CloseWindow();
  open_ = false;
}

}  // namespace wx
