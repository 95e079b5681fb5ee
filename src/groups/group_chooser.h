// The "Select Group" list: the group names in a window from column 30, row 10, one row
// each, picked with the pick menu. The window grows with the names up to 14 rows, the
// most that fit below row 10; more names are shown 14 at a time, PgDn and PgUp turning
// the page ("PgDn" and "PgUp" on the bottom border tell that there are more), so that
// every group can be reached however many there are.
#pragma once

#include <string>
#include <vector>

#include "ui/ui.h"

namespace wx {

inline constexpr int GroupPageRows = 14;

class GroupChooser {
 public:
  GroupChooser(Ui& ui, std::vector<std::string> names);
  ~GroupChooser();  // closes the window if it is still open
  GroupChooser(const GroupChooser&) = delete;
  GroupChooser& operator=(const GroupChooser&) = delete;

  // Opens the window on the first page; false (nothing shown) without memory for it.
  bool Open();
  // The index of the name picked, or -1 after Esc or the right button. The window stays
  // open, on the page of the last pick, for another pick.
  int Pick();
  void Close();

 private:
  int Pages() const;
  int PageRows() const;
  void DrawPage();

  Ui& ui_;
  std::vector<std::string> names_;
  int page_ = 0;
  bool open_ = false;
};

// The names as the list shows them: padded with blanks to 10 characters.
std::string GroupListText(const std::string& name);

}  // namespace wx
