#include "keyring/browser_loop.h"

#include <algorithm>

#include "keyring/browser_boxes.h"
#include "keyring/key_extract.h"
#include "keyring/key_format.h"
#include "keyring/key_info.h"
#include "keyring/key_sort.h"
#include "platform/input_event.h"
#include "support/strings.h"
#include "ui/ask_key.h"

namespace wx {

namespace {

// Where the two layouts differ. Columns and rows count from the window's frame (1).
struct Layout {
  const char* header;              // row 2 from column 2
  int labelCol[4];                 // by SortColumn
  int leftTee, textCol, rightTee;  // the current key's user ID in the bottom edge
  int helpFromRight;               // "F1·Help" at column W minus this
  uint8_t edge;                    // the frame's right edge, where the scroll marks go
  int noKeysRow;
  bool tagCounter;
};

const Layout PickLayout = {
    "  Size KeyId    Date       User ID", {29, 9, 18, 4}, 19, 20, 67, 10, 179, 8, true};
const Layout ViewerLayout = {
    " Type Size KeyId    Date       User ID", {33, 13, 22, 8}, 18, 19, 66, 11, 186, 10, false};

const char* const Labels[4] = {"User ID", "KeyId", "Date", "Size"};

constexpr size_t BottomText = 47;  // user ID characters in the bottom edge
constexpr size_t SearchLength = 10;
constexpr uint8_t ArrowUp = 24, ArrowDown = 25, TriangleUp = 30, TriangleDown = 31;
constexpr char NoKeysText[] = "*** NO KEYS FOUND ***";

constexpr uint16_t Space = key::Char(' '), Period = key::Char('.'), Plus = key::Char('+'),
                   Minus = key::Char('-'), Star = key::Char('*');

std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string Fitted(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  PadRight(out, ' ', width);
  return out;
}

class Browser {
 public:
  Browser(Services& s, KeyringState& keys, const BrowserRun& run)
      : s_(s),
        keys_(keys),
        ui_(s.ui),
        run_(run),
        lay_(run.kind == BrowserKind::Pick ? PickLayout : ViewerLayout),
        c_(run.colors),
        w_(run.x2 - run.x1 + 1),
        h_(run.y2 - run.y1 + 1) {
    count_ = static_cast<int>(std::min<KeyNumber>(run.count, keys.list.Count()));
    rows_ = std::clamp<int>(run.rows, std::min(count_, 1), std::max(h_ - 4, 1));
    rows_ = std::min(rows_, count_);
  }

  int32_t Run() {
    ui_.con.CursorOff();
    const bool pick = run_.kind == BrowserKind::Pick;
    if (!ui_.windows.OpenWindow(run_.x1, run_.y1, run_.x2, run_.y2, c_.title, c_.border,
                                pick ? run_.title : std::string())) {
      ui_.con.CursorOn();
      return -1;
    }
    if (!pick)
      ui_.windows.FrameWindow(FrameSetFor(2), "[" + run_.keyringName + "]", c_.title, c_.border);
    ui_.mouse.ShowMouse();
    const int cx = ui_.con.WhereX(), cy = ui_.con.WhereY();
    const uint8_t attr = ui_.con.TextAttr();

    for (int i = 1; i <= count_; ++i) tagged_ += keys_.tags.IsTagged(static_cast<KeyNumber>(i));
    cursor_ = std::clamp<int>(run_.start, 1, std::max(count_, 1));
    top_ = cursor_ + rows_ > count_ ? std::max(count_ - rows_ + 1, 1) : cursor_;
    DrawFixed();
    if (!keys_.list.Notice().empty()) {
      Draw();
      ShowNotice(ui_, keys_.list.Notice());
    }

    int32_t result = -1;
    for (;;) {
      Draw();
      const uint16_t event = NextEvent();
      if (event == key::Esc) break;
      if (event == key::Enter && pick) {
        if (count_ > 0) result = cursor_;
        break;
      }
      Act(event);
    }

    ui_.con.GotoXY(cx, cy);
    ui_.con.SetTextAttr(attr);
    ui_.mouse.HideMouse();
    ui_.windows.CloseWindow();
    ui_.con.CursorOn();
    return result;
  }

 private:
  KeyEntry& Entry(int n) { return keys_.list[static_cast<KeyNumber>(n)]; }
  void Put(int x, int y, const std::string& text, uint8_t attr) {
    ui_.windows.WriteStrAt(x, y, text, attr);
  }
  void Fill(int x, int y, int n, uint8_t ch, uint8_t attr) {
    ui_.windows.FillCharsAt(x, y, n, ch, attr);
  }

  void DrawFixed() {
    std::string header = lay_.header;
    header += std::string(40, ' ');
    Put(2, 2, header, c_.title);
    Put(4, h_, '[' + IntToStr(count_) + (count_ == 1 ? " Key]" : " Keys]"), c_.title);
    Put(lay_.leftTee, h_, "\xB4", c_.border);
    Put(lay_.rightTee, h_, "\xC3", c_.border);
    Put(w_ - lay_.helpFromRight, h_, "F1\xFAHelp", c_.title);
    if (count_ == 0) Put(30, lay_.noKeysRow, NoKeysText, c_.title);
  }

  void Draw() {
    Fill(lay_.textCol, h_, static_cast<int>(BottomText), ' ', c_.border);
    if (count_ > 0)
      Put(lay_.textCol, h_, Entry(cursor_).UserId.substr(0, BottomText), c_.highlight);
    if (count_ > rows_) {
      auto mark = [&](int row, bool on, uint8_t ch) {
        if (on)
          Fill(w_, row, 1, ch, c_.title);
        else
          Fill(w_, row, 1, lay_.edge, c_.border);
      };
      mark(3, cursor_ != 1, ArrowUp);
      mark(4, cursor_ != 1, TriangleUp);
      mark(h_ - 3, cursor_ != count_, TriangleDown);
      mark(h_ - 2, cursor_ != count_, ArrowDown);
    }
    for (int i = top_; i < top_ + rows_ && i <= count_; ++i) DrawRow(i);
    if (lay_.tagCounter) {
      // Padded with the frame's line to the corner, so that a shorter number leaves
      // nothing of a longer one.
      const std::string counter = '[' + IntToStr(tagged_) + "]";
      const int at = std::min(75, w_ - static_cast<int>(counter.size()));
      counter_at_ = std::min(counter_at_, at);
      ui_.windows.RestoreTopEdge(counter_at_, w_ - counter_at_);
      Put(at, 1, counter, c_.title);
    }
  }

  void DrawRow(int i) {
    const KeyEntry& e = Entry(i);
    const int y = 3 + i - top_;
    const bool current = i == cursor_;
    const uint8_t attr = current ? c_.bar : c_.normal;
    const bool tagged = keys_.tags.IsTagged(static_cast<KeyNumber>(i));
    const std::string key = HexLong(e.KeyId) + " " + FormatKeyDate(e.Created) + " ";
    const bool pick = run_.kind == BrowserKind::Pick;
    const std::string mark = pick ? (tagged ? "\xFE " : "  ") : (tagged ? "\xFE" : " ");
    std::string rest;
    if (pick) {
      rest = RightAligned(IntToStr(e.Bits), 4) + " " + key + Fitted(e.UserId, w_ - 29);
    } else {
      rest = std::string(e.IsSecret ? "sec" : "pub") + RightAligned(IntToStr(e.Bits), 6) + " " +
             key + Fitted(e.UserId, BottomText);
    }
    const int width = w_ - 2;  // a 5-digit size must not push the row into the frame
    rest = Fitted(rest, static_cast<size_t>(width) - mark.size());
    Put(2, y, mark, current ? c_.bar : c_.highlight);
    Put(2 + static_cast<int>(mark.size()), y, rest, attr);
  }

  uint16_t NextEvent() {
    for (;;) {
      if (ui_.kbd.KeyWaiting()) return ui_.kbd.GetKey(true);
      const MouseReading m = ui_.mouse.MouseStatus();
      if (m.right) {
        ui_.mouse.WaitButtonRelease(2);
        return key::Esc;
      }
      if (!m.left) continue;
      const int x1 = run_.x1, y1 = run_.y1, x2 = run_.x2, y2 = run_.y2;
      if (m.col >= x1 + 1 && m.col <= x2 - 2 && m.row >= y1 + 1 && m.row <= y2 - 3) {
        const int n = top_ + (m.row - y1 - 1);
        if (n > count_ || n >= top_ + rows_) continue;  // below the last key
        cursor_ = n;
        if (run_.kind == BrowserKind::Pick) return key::Enter;
        // The details would open again and again while the button is held.
        ui_.mouse.WaitButtonRelease(1);
        return ClickDetails;
      }
      if (m.col == x2 - 1) {
        if (m.row == y1 + 1 || m.row == y2 - 3) {
          ui_.con.Delay(10);  // holding the button scrolls at a steady pace
          return m.row == y1 + 1 ? key::Up : key::Down;
        }
        if (m.row == y1 + 2) return key::Home;
        if (m.row == y2 - 4) return key::End;
      }
      const int help = x1 - 1 + w_ - lay_.helpFromRight - 1;
      if (m.row == y2 - 1 && m.col >= help && m.col <= help + 5) {
        ui_.mouse.WaitButtonRelease(1);
        return key::F1;
      }
    }
  }

  void ClearSearch() {
    search_.clear();
    ui_.windows.RestoreTopEdge(3, static_cast<int>(SearchLength));
  }

  void Act(uint16_t event) {
    const bool some = count_ > 0;
    switch (event) {
      case key::F1:
        ShowBrowserHelp(ui_, c_.title, c_.border, c_.highlight);
        return;
      case Period:
        ClearSearch();
        return;
      case Space:
        ClearSearch();
        if (!some || !run_.spaceTags) return;
        SetTag(cursor_, !keys_.tags.IsTagged(static_cast<KeyNumber>(cursor_)));
        Down();
        return;
      case key::Down:
      case key::Left:
        ClearSearch();
        if (some) Down();
        return;
      case key::Up:
      case key::Right:
        ClearSearch();
        if (some) Up();
        return;
      case key::Home:
        ClearSearch();
        if (some) top_ = cursor_ = 1;
        return;
      case key::End:
        ClearSearch();
        if (some) {
          top_ = count_ - rows_ + 1;
          cursor_ = count_;
        }
        return;
      case key::PgUp:
        ClearSearch();
        if (!some) return;
        if (top_ > rows_) {
          top_ -= rows_;
          cursor_ -= rows_;
        } else {
          top_ = cursor_ = 1;
        }
        return;
      case key::PgDn:
        ClearSearch();
        if (some) PageDown();
        return;
      case Plus:
        keys_.tags.SetAll();
        tagged_ = count_;
        return;
      case Minus:
        keys_.tags.ClearAll();
        tagged_ = 0;
        return;
      case Star:
        for (int i = 1; i <= count_; ++i)
          keys_.tags.SetTag(static_cast<KeyNumber>(i), !keys_.tags.IsTagged(static_cast<KeyNumber>(i)));
        tagged_ = count_ - tagged_;
        return;
      case key::Backspace:
        if (!search_.empty()) search_.pop_back();
        Put(3, 1, search_, c_.highlight);
        ui_.windows.RestoreTopEdge(3 + static_cast<int>(search_.size()), 1);
        if (run_.kind == BrowserKind::Viewer && !search_.empty()) Find(1);
        return;
      case key::Enter:  // the viewer's; the pick list's ends before it gets here
      case ClickDetails:
        if (some) Details();
        return;
      default:
        break;
    }
    if (event == key::Alt('I')) {
      if (some) Details();
    } else if (event == key::Alt('E')) {
      if (some && run_.extracts) Extract();
    } else if (event == key::Alt('S')) {
      Sort();
    } else if ((event & 0xFF) == 0 && (event >> 8) >= 'A' && (event >> 8) <= 'Z') {
      if (search_.size() < SearchLength) Search(static_cast<char>(event >> 8));
    }
  }

  void SetTag(int n, bool on) {
    keys_.tags.SetTag(static_cast<KeyNumber>(n), on);
    tagged_ += on ? 1 : -1;
  }

  void Down() {
    if (cursor_ == top_ + rows_ - 1) {
      if (cursor_ < count_) ++top_, ++cursor_;
    } else {
      ++cursor_;
    }
  }

  void Up() {
    if (cursor_ == top_) {
      if (cursor_ > 1) --top_, --cursor_;
    } else {
      --cursor_;
    }
  }

  void PageDown() {
    if (run_.kind == BrowserKind::Viewer) {
      if (top_ <= count_ - 2 * rows_) {
        top_ += rows_;
        cursor_ += rows_;
      } else {
        top_ = count_ - rows_ + 1;
        cursor_ = count_;
      }
    } else if (top_ < count_ - 2 * rows_) {
      top_ += rows_;
      cursor_ += rows_;
    } else if (top_ == count_ - rows_ + 1) {
      cursor_ = count_;
    } else {
      top_ = count_ - rows_ + 1;
      cursor_ = std::min(cursor_ + rows_, count_);
    }
  }

  void Search(char letter) {
    const int from = search_.empty() ? 1 : cursor_ + 1;
    search_ += letter;
    Put(3, 1, search_, c_.highlight);
    Find(from);
  }

  void Find(int from) {
    const KeyNumber j = FindUserId(keys_.list, static_cast<KeyNumber>(from),
                                   static_cast<KeyNumber>(count_), search_);
    if (j == 0) return;
    cursor_ = static_cast<int>(j);
    top_ = cursor_ <= count_ - rows_ ? cursor_ : count_ - rows_ + 1;
  }

  void Sort() {
    Put(lay_.labelCol[sort_], 2, Labels[sort_], c_.title);
    sort_ = NextSortColumn(sort_);
    Put(lay_.labelCol[sort_], 2, Labels[sort_], c_.highlight);
    if (count_ > 1) SortKeys(keys_.list, keys_.tags, 1, static_cast<KeyNumber>(count_), sort_);
  }

  void Details() {
    ShowKeyInfo(ui_, run_.keyringName, Entry(cursor_), 5, 10, 75, 17, c_.title, c_.border,
                c_.highlight);
    // A right click closed the details: it must not close the browser as well.
    if (!ui_.kbd.KeyWaiting()) ui_.mouse.WaitButtonRelease(2);
    ui_.kbd.FlushKeyboard();
  }

  ExtractSetup Setup() const {
    return {s_.env.workDir, s_.settings.PgpVersion, s_.env.pgpDir};
  }

  void Extract() {
    uint16_t answer = 'C' << 8;
    if (run_.kind == BrowserKind::Viewer && tagged_ > 0)
      answer = AskKey(ui_, "Extract all tagged keys? ~Y~es/~N~o/~C~urrent", c_.border, c_.title,
                      c_.highlight);
    if (answer == key::Char('Y')) {
      ExtractTaggedKeys(keys_.list, keys_.tags, run_.keyringName, static_cast<KeyNumber>(count_),
                        static_cast<KeyNumber>(cursor_), Setup());
      ShowNotice(ui_, "Extracted " + IntToStr(tagged_) + " keys to tmpkeys.asc");
    } else if (answer == key::Char('C')) {
      const KeyEntry& e = Entry(cursor_);
      if (e.IsSecret) return;
      // The entries' positions belong to the file they were read from.
      std::string ring = run_.keyringName;
      std::string& pubring = ring.empty() ? s_.env.pubringPath : ring;
      ExtractKey(keys_.list, e.UserId, static_cast<KeyNumber>(count_), pubring, Setup());
      ShowNotice(ui_, "Extracted key \"" + e.UserId.substr(0, BottomText) + "\" to key.asc");
    }
  }

  static constexpr uint16_t ClickDetails = 0xFFFF;  // a left click on a viewer row

  Services& s_;
  KeyringState& keys_;
  Ui& ui_;
  const BrowserRun& run_;
  const Layout& lay_;
  BrowserColors c_;
  int w_, h_;
  int count_ = 0, rows_ = 0, top_ = 1, cursor_ = 1, tagged_ = 0;
  int counter_at_ = 75;  // the leftmost column a tag counter was written at
  std::string search_;
  SortColumn sort_ = SortUserId;
};

}  // namespace

int32_t RunKeyBrowser(Services& s, KeyringState& keys, const BrowserRun& run) {
  return Browser(s, keys, run).Run();
}

}  // namespace wx
