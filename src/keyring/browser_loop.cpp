#include "keyring/browser_loop.h"

#include <algorithm>
#include <ctime>

#include "keyring/browser_boxes.h"
#include "keyring/key_extract.h"
#include "keyring/key_format.h"
#include "keyring/key_info.h"
#include "keyring/key_judgement.h"
#include "keyring/key_sort.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/input_event.h"
#include "support/strings.h"
#include "ui/ask_key.h"

namespace wx {

namespace {

// Where the two layouts differ. Columns and rows count from the window's frame (1).
struct Layout {
  const char* Header;              // row 2 from column 2
  // Window columns at which Sort rewrites a label in another colour, so they must match Header,
  // which starts in column 2. In the pick layout "Date" is at offset 16 of the header, hence 18.
  int LabelCol[4];                 // by SortColumn
  int LeftTee, TextCol, RightTee;  // the current key's user ID in the bottom edge
  int HelpFromRight;               // "F1·Help" at column W minus this
  uint8_t Edge;                    // the frame's right edge, where the scroll marks go
  int NoKeysRow;
  bool TagCounter;
};

const Layout PickLayout = {
    "  Size KeyId    Date       User ID", {29, 9, 18, 4}, 19, 20, 67, 10, 179, 8, true};
const Layout ViewerLayout = {
    " Type Size KeyId    Date       User ID", {33, 13, 22, 8}, 18, 19, 66, 11, 186, 10, false};

const char* const Labels[4] = {"User ID", "KeyId", "Date", "Size"};

constexpr size_t BottomText = 47;  // user ID characters in the bottom edge
constexpr size_t SearchLength = 10;
// What stands for the end of a title that a search leaves no room for.
constexpr char32_t TitleCut = U'\u2026';  // …
constexpr uint8_t ArrowUp = 24, ArrowDown = 25, TriangleUp = 30, TriangleDown = 31;
constexpr char NoKeysText[] = "*** NO KEYS FOUND ***";

constexpr uint16_t Space = key::Char(' '), Period = key::Char('.'), Plus = key::Char('+'),
                   Minus = key::Char('-'), Star = key::Char('*');

// A longer text comes back uncut; DrawRow trims the finished row instead.
std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Gives exactly width characters, cut or padded with blanks, so that a row overwrites all of the
// row drawn there before.
std::string Fitted(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  PadRight(out, ' ', width);
  return out;
}

class Browser {
 public:
  Browser(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
          const BrowserRun& run)
      : settings_(settings),
        env_(env),
        keys_(keys),
        ui_(ui),
        run_(run),
        lay_(run.Kind == BrowserKind::Pick ? PickLayout : ViewerLayout),
        c_(run.Colors),
        w_(run.X2 - run.X1 + 1),
        h_(run.Y2 - run.Y1 + 1) {
    count_ = static_cast<int>(std::min<KeyNumber>(run.Count, keys.List.Count()));
    FitRows();
  }

  int32_t Run() {
    if (run_.Stream) {
      // The first screen only, before the window opens (a fatal read error in it leaves
      // the screen as it was): the list opens in file order at its first key. One key
      // more tells whether the scroll marks belong there.
      run_.Stream->ReadUntil(run_.Rows + 1);
      Grow();
    }
    ui_.Con.CursorOff();
    const bool pick = run_.Kind == BrowserKind::Pick;
    if (!ui_.Windows.OpenWindow(run_.X1, run_.Y1, run_.X2, run_.Y2, c_.Title, c_.Border,
                                pick ? run_.Title : std::string())) {
      ui_.Con.CursorOn();
      return -1;
    }
    if (!pick)
      ui_.Windows.FrameWindow(FrameSetFor(2), "[" + run_.KeyringName + "]", c_.Title, c_.Border);
    ui_.Mouse.ShowMouse();
    const int cx = ui_.Con.WhereX(), cy = ui_.Con.WhereY();
    const uint8_t attr = ui_.Con.TextAttr();

    for (int i = 1; i <= count_; ++i) tagged_ += keys_.Tags.IsTagged(static_cast<KeyNumber>(i));
    cursor_ = std::clamp<int>(run_.Start, 1, std::max(count_, 1));
    top_ = cursor_ + rows_ > count_ ? std::max(count_ - rows_ + 1, 1) : cursor_;
    DrawFixed();
    noticePending_ = !Reading() && !keys_.List.Notice().empty();

    int32_t result = -1;
    for (;;) {
      Draw();
      if (Reading()) ui_.Con.Flush();  // the first rows at once, before the rest is read
      const uint16_t event = NextEvent();
      if (event == key::Esc) break;
      // A key whose effect depends on keys not yet read waits for them; the keys typed
      // meanwhile stay in the keyboard's queue, in order.
      if (Reading() && NeedsWholeRing(event)) {
        while (Reading()) ReadMore(UINT32_MAX);
        Draw();
      }
      if (event == key::Enter && pick) {
        if (count_ > 0) result = cursor_;
        break;
      }
      Act(event);
    }

    ui_.Con.GotoXY(cx, cy);
    ui_.Con.SetTextAttr(attr);
    ui_.Mouse.HideMouse();
    ui_.Windows.CloseWindow();
    ui_.Con.CursorOn();
    return result;
  }

 private:
  KeyEntry& Entry(int n) { return keys_.List[static_cast<KeyNumber>(n)]; }

  void FitRows() {
    rows_ = std::clamp<int>(run_.Rows, std::min(count_, 1), std::max(h_ - 4, 1));
    rows_ = std::min(rows_, count_);
  }

  bool Reading() const { return run_.Stream && !run_.Stream->Done(); }

  // Takes in the keys the stream has read since: more rows while the window was not full,
  // their tags counted, and once the ring is whole its count (and what the reader found
  // wrong with the file).
  void Grow() {
    const int before = count_;
    count_ = static_cast<int>(run_.Stream->Count());
    if (started_)
      for (int i = before + 1; i <= count_; ++i)
        tagged_ += keys_.Tags.IsTagged(static_cast<KeyNumber>(i));
    FitRows();
    if (started_ && !Reading()) {
      DrawFixed();
      noticePending_ = !keys_.List.Notice().empty();
    }
  }

  // Reads on to at least keys keys, or a step of the ring when keys is 0.
  void ReadMore(KeyNumber keys) {
    constexpr KeyNumber Step = 4096;  // a few milliseconds of reading between polls
    run_.Stream->ReadUntil(keys ? keys : static_cast<KeyNumber>(count_) + Step);
    Grow();
  }

  // Keys that need the keys after the ones read: End and PgDn, the search, the sorts,
  // extraction, tagging all, and a step down from the last key read.
  bool NeedsWholeRing(uint16_t event) const {
    switch (event) {
      case key::End:
      case key::PgDn:
      case key::Backspace:
      case Plus:
      case Minus:
      case Star:
        return true;
      case key::Down:
      case key::Left:
      case Space:
        return cursor_ >= count_;
      default:
        break;
    }
    if (event == key::Alt('S') || event == key::Alt('E')) return true;
    return (event & 0xFF) == 0 && (event >> 8) >= 'A' && (event >> 8) <= 'Z';
  }
  void Put(int x, int y, const std::string& text, uint8_t attr) {
    ui_.Windows.WriteStrAt(x, y, text, attr);
  }
  void Fill(int x, int y, int n, uint8_t ch, uint8_t attr) {
    ui_.Windows.FillCharsAt(x, y, n, ch, attr);
  }
  // A UTF-8 user ID in its own characters over cells cells (blanks after it when pad);
  // false for any other, which its caller writes as the code page 437 bytes it holds.
  bool PutChars(int x, int y, const KeyEntry& e, size_t cells, uint8_t attr, bool pad) {
    const std::u32string chars = UserIdChars(e);
    if (chars.empty()) return false;
    const int n = ui_.Windows.WriteCharsAt(x, y, CutToCells(chars, static_cast<int>(cells)), attr);
    if (pad && static_cast<int>(cells) > n) Fill(x + n, y, static_cast<int>(cells) - n, ' ', attr);
    return true;
  }

  void DrawFixed() {
    std::string header = lay_.Header;
    header += std::string(40, ' ');
    Put(2, 2, header, c_.Title);
    // The count follows once the whole ring is read.
    if (!Reading()) Put(4, h_, '[' + IntToStr(count_) + (count_ == 1 ? " Key]" : " Keys]"), c_.Title);
    Put(lay_.LeftTee, h_, "\xB4", c_.Border);
    Put(lay_.RightTee, h_, "\xC3", c_.Border);
    Put(w_ - lay_.HelpFromRight, h_, "F1\xFAHelp", c_.Title);
    if (count_ == 0 && !Reading()) Put(30, lay_.NoKeysRow, NoKeysText, c_.Title);
    started_ = true;
  }

  void Draw() {
    Fill(lay_.TextCol, h_, static_cast<int>(BottomText), ' ', c_.Border);
    if (count_ > 0 && !PutChars(lay_.TextCol, h_, Entry(cursor_), BottomText, c_.Highlight, false))
      Put(lay_.TextCol, h_, Entry(cursor_).UserId.substr(0, BottomText), c_.Highlight);
    if (count_ > rows_) {
      auto mark = [&](int row, bool on, uint8_t ch) {
        if (on)
          Fill(w_, row, 1, ch, c_.Title);
        else
          Fill(w_, row, 1, lay_.Edge, c_.Border);
      };
      mark(3, cursor_ != 1, ArrowUp);
      mark(4, cursor_ != 1, TriangleUp);
      const bool below = cursor_ != count_ || Reading();
      mark(h_ - 3, below, TriangleDown);
      mark(h_ - 2, below, ArrowDown);
    }
    for (int i = top_; i < top_ + rows_ && i <= count_; ++i) DrawRow(i);
    if (lay_.TagCounter) {
      // Padded with the frame's line to the corner, so that a shorter number leaves
      // nothing of a longer one.
      const std::string counter = '[' + IntToStr(tagged_) + "]";
      const int at = std::min(75, w_ - static_cast<int>(counter.size()));
      counterAt_ = std::min(counterAt_, at);
      ui_.Windows.RestoreTopEdge(counterAt_, w_ - counterAt_);
      Put(at, 1, counter, c_.Title);
    }
  }

  void DrawRow(int i) {
    const KeyEntry& e = Entry(i);
    const int y = 3 + i - top_;
    const bool current = i == cursor_;
    const uint8_t attr = current ? c_.Bar : c_.Normal;
    const bool tagged = keys_.Tags.IsTagged(static_cast<KeyNumber>(i));
    const std::string key = HexLong(e.KeyId) + " " + FormatKeyDate(e.Created) + " ";
    const bool pick = run_.Kind == BrowserKind::Pick;
    std::string mark = pick ? (tagged ? "\xFE " : "  ") : (tagged ? "\xFE" : " ");
    if (pick && run_.MarkUnencryptable) {
      KeyEntry& judged = Entry(i);
      JudgeEncryption(run_.KeyringName, judged, now_);
      if (!EncryptRefusal(judged, now_).empty()) mark[1] = '!';
    }
    std::string rest;
    const std::u32string chars = UserIdChars(e);
    // A UTF-8 user ID is drawn in its own characters over the blanks of its column.
    static const std::string noText;
    const std::string& uid = chars.empty() ? e.UserId : noText;
    size_t uidCells = 0;
    if (pick) {
      rest = RightAligned(IntToStr(e.Bits), 4) + " " + key;
      uidCells = static_cast<size_t>(std::max(w_ - 29, 0));
    } else {
      // A revoked or expired OpenPGP key says so in the type column, of the same width.
      const char* type = e.IsSecret ? "sec" : "pub";
      if (KeyIsDead(e, now_)) type = e.Revoked ? "rev" : "exp";
      rest = std::string(type) + RightAligned(IntToStr(e.Bits), 6) + " " + key;
      uidCells = BottomText;
    }
    const size_t uidAt = rest.size();
    rest += Fitted(uid, uidCells);
    const int width = w_ - 2;  // a 5-digit size must not push the row into the frame
    const size_t room = static_cast<size_t>(width) - mark.size();
    rest = Fitted(rest, room);
    Put(2, y, mark, current ? c_.Bar : c_.Highlight);
    const int restX = 2 + static_cast<int>(mark.size());
    Put(restX, y, rest, attr);
    if (!chars.empty() && uidAt < room)
      ui_.Windows.WriteCharsAt(restX + static_cast<int>(uidAt), y,
                               CutToCells(chars, static_cast<int>(std::min(uidCells, room - uidAt))), attr);
  }

  uint16_t NextEvent() {
    for (;;) {
      if (Reading()) {
        // The input there is, taken in without waiting for more (KeyWaiting sleeps when
        // it finds none), so that the ring is read on between keys.
        InputPump& input = ui_.Kbd.Pump();
        while (input.PumpOne(0)) {
        }
        if (input.Keys().empty()) {
          ReadMore(0);
          Draw();
          ui_.Con.Flush();  // rows a poll of the keyboard would not show
          continue;
        }
      }
      if (ui_.Kbd.KeyWaiting()) return ui_.Kbd.GetKey(true);
      // The box empties the keyboard: it waits until the keys typed while the ring was
      // read have all taken effect.
      if (noticePending_) {
        noticePending_ = false;
        ShowNotice(ui_, keys_.List.Notice());
        continue;
      }
      const MouseReading m = ui_.Mouse.MouseStatus();
      if (m.Right) {
        ui_.Mouse.WaitButtonRelease(2);
        return key::Esc;
      }
      if (!m.Left) continue;
      const int x1 = run_.X1, y1 = run_.Y1, x2 = run_.X2, y2 = run_.Y2;
      if (m.Col >= x1 + 1 && m.Col <= x2 - 2 && m.Row >= y1 + 1 && m.Row <= y2 - 3) {
        const int n = top_ + (m.Row - y1 - 1);
        if (n > count_ || n >= top_ + rows_) continue;  // below the last key
        cursor_ = n;
        if (run_.Kind == BrowserKind::Pick) return key::Enter;
        // The details would open again and again while the button is held.
        ui_.Mouse.WaitButtonRelease(1);
        return ClickDetails;
      }
      if (m.Col == x2 - 1) {
        if (m.Row == y1 + 1 || m.Row == y2 - 3) {
          ui_.Con.Delay(10);  // holding the button scrolls at a steady pace
          return m.Row == y1 + 1 ? key::Up : key::Down;
        }
        if (m.Row == y1 + 2) return key::Home;
        if (m.Row == y2 - 4) return key::End;
      }
      const int help = x1 - 1 + w_ - lay_.HelpFromRight - 1;
      if (m.Row == y2 - 1 && m.Col >= help && m.Col <= help + 5) {
        ui_.Mouse.WaitButtonRelease(1);
        return key::F1;
      }
    }
  }

  void ClearSearch() {
    search_.clear();
    ShowSearch();
  }

  // The title as the top edge shows it, and its first column.
  std::string ShownTitle() const {
    std::string t = run_.Kind == BrowserKind::Pick ? run_.Title : "[" + run_.KeyringName + "]";
    t = t.substr(0, std::min<size_t>(WindowStack::MaxTitle, static_cast<size_t>(std::max(w_ - 2, 0))));
    return t;
  }

  // The search text from column 3 of the top edge, always whole. A title it would reach
  // is cut with TitleCut to the room left after it (one cell of the frame between); with
  // the search shorter or gone, the title comes back as it was.
  void ShowSearch() {
    const std::string title = ShownTitle();
    const int length = static_cast<int>(title.size());
    const int first = 1 + (w_ - length) / 2;
    const int last = first + length - 1;
    const int searchEnd = 2 + TextCells(search_);
    ui_.Windows.RestoreTopEdge(3, std::max(last, 2 + static_cast<int>(SearchLength)) - 2);
    if (length > 0 && !search_.empty() && searchEnd + 1 >= first) {
      const int from = searchEnd + 2;
      const int room = last - from + 1;
      const uint8_t edge = FrameSetFor(run_.Kind == BrowserKind::Pick ? ui_.Windows.FrameStyle() : 2)[1];
      const bool fits = room > 1;
      // The frame's line where the title was and nothing of it is left.
      Fill(3, 1, (fits ? from : last + 1) - 3, edge, c_.Border);
      if (fits) {
        Put(from, 1, title.substr(0, static_cast<size_t>(room) - 1), c_.Title);
        ui_.Windows.WriteCharsAt(from + room - 1, 1, std::u32string(1, TitleCut), c_.Title);
      }
    }
    ui_.Windows.WriteCharsAt(3, 1, search_, c_.Highlight);
  }

  void Act(uint16_t event) {
    const bool some = count_ > 0;
    switch (event) {
      case key::F1:
        ShowBrowserHelp(ui_, c_.Title, c_.Border, c_.Highlight);
        return;
      case Period:
        ClearSearch();
        return;
      case Space:
        ClearSearch();
        if (!some || !run_.SpaceTags) return;
        SetTag(cursor_, !keys_.Tags.IsTagged(static_cast<KeyNumber>(cursor_)));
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
        keys_.Tags.SetAll();
        tagged_ = count_;
        return;
      case Minus:
        keys_.Tags.ClearAll();
        tagged_ = 0;
        return;
      case Star:
        for (int i = 1; i <= count_; ++i)
          keys_.Tags.SetTag(static_cast<KeyNumber>(i), !keys_.Tags.IsTagged(static_cast<KeyNumber>(i)));
        tagged_ = count_ - tagged_;
        return;
      case key::Backspace:
        if (!search_.empty()) search_.pop_back();
        ShowSearch();
        if (run_.Kind == BrowserKind::Viewer && !search_.empty()) Find(1);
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
      if (some && run_.Extracts) Extract();
    } else if (event == key::Alt('S')) {
      Sort();
    } else if (const char32_t letter = SearchChar(event); letter != 0) {
      if (TextCells(search_) + CharWidth(letter) <= static_cast<int>(SearchLength)) Search(letter);
    }
  }

  // Call it only to change a tag's state: tagged_ moves by one even if the tag already had the
  // value asked for.
  void SetTag(int n, bool on) {
    keys_.Tags.SetTag(static_cast<KeyNumber>(n), on);
    tagged_ += on ? 1 : -1;
  }

  // On the page's last row the page scrolls along with the cursor, which stops at the last key;
  // elsewhere only the cursor moves. Up mirrors this on the first row.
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

  // The viewer moves page and cursor together and jumps to the last key once no full page is left.
  // The pick list may take two presses: with 30 keys, 10 rows and top_ and cursor_ at 15, the
  // first gives top_ 21 and cursor_ 25, the second cursor_ 30.
  void PageDown() {
    if (run_.Kind == BrowserKind::Viewer) {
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

  // The character a key adds to the search: A-Z (a-z arrive upper-cased), any character
  // beyond ASCII in code page 437, and one without a code page 437 form; 0 for other keys.
  char32_t SearchChar(uint16_t event) const {
    if (event == key::OtherChar) {
      const char32_t ch = ui_.Kbd.LastChar();
      return ch >= 0xA0 ? ch : 0;
    }
    if ((event & 0xFF) != 0) return 0;
    const unsigned byte = event >> 8;
    if (byte >= 'A' && byte <= 'Z') return static_cast<char32_t>(byte);
    if (byte >= 0x80) return Cp437ToUnicode(static_cast<uint8_t>(byte));
    return 0;
  }

  void Search(char32_t letter) {
    const int from = search_.empty() ? 1 : cursor_ + 1;
    search_ += letter;
    ShowSearch();
    Find(from);
  }

  void Find(int from) {
    const KeyNumber j = FindUserId(keys_.List, static_cast<KeyNumber>(from),
                                   static_cast<KeyNumber>(count_), search_);
    // Without a match the cursor stays, and so does the letter in search_ until Backspace or a key
    // that clears the search.
    if (j == 0) return;
    cursor_ = static_cast<int>(j);
    // The match goes to the top of the page unless it lies on the last page. With 30 keys and 10
    // rows, key 12 gives top_ 12, but key 25 gives top_ 21.
    top_ = cursor_ <= count_ - rows_ ? cursor_ : count_ - rows_ + 1;
  }

  // Goes on to the next column and moves the highlight there, even when there is nothing to sort.
  // cursor_ and top_ keep their numbers, so another key may stand under the bar afterwards.
  void Sort() {
    Put(lay_.LabelCol[sort_], 2, Labels[sort_], c_.Title);
    sort_ = NextSortColumn(sort_);
    Put(lay_.LabelCol[sort_], 2, Labels[sort_], c_.Highlight);
    if (count_ > 1) SortKeys(keys_.List, keys_.Tags, 1, static_cast<KeyNumber>(count_), sort_);
  }

  void Details() {
    ShowKeyInfo(ui_, run_.KeyringName, Entry(cursor_), 5, 10, 75, 17, c_.Title, c_.Border,
                c_.Highlight);
    // A right click closed the details: it must not close the browser as well.
    if (!ui_.Kbd.KeyWaiting()) ui_.Mouse.WaitButtonRelease(2);
    // Discards the key that closed the details, which would otherwise act on the browser.
    ui_.Kbd.FlushKeyboard();
  }

  ExtractSetup Setup() const { return {env_.WorkDir, settings_.PgpVersion, env_.PgpDir}; }

  void Extract() {
    uint16_t answer = 'C' << 8;
    if (run_.Kind == BrowserKind::Viewer && tagged_ > 0)
      answer = AskKey(ui_, "Extract all tagged keys? ~Y~es/~N~o/~C~urrent", c_.Border, c_.Title,
                      c_.Highlight);
    if (answer == key::Char('Y')) {
      ExtractTaggedKeys(keys_.List, keys_.Tags, run_.KeyringName, static_cast<KeyNumber>(count_),
                        static_cast<KeyNumber>(cursor_), Setup());
      ShowNotice(ui_, "Extracted " + IntToStr(tagged_) + " keys to tmpkeys.asc");
    } else if (answer == key::Char('C')) {
      const KeyEntry& e = Entry(cursor_);
      if (e.IsSecret) return;
      // The entries' positions belong to the file they were read from (each entry's own
      // in a list of both kinds).
      std::string ring = run_.KeyringName;
      std::string& pubring = ring.empty() ? env_.PubringPath : ring;
      ExtractKey(keys_.List, e.UserId, static_cast<KeyNumber>(count_), pubring, Setup());
      ShowNotice(ui_, "Extracted key \"" + e.UserId.substr(0, BottomText) + "\" to key.asc");
    }
  }

  // Shares the handling of Enter in Act, but has its own code because NextEvent must not end the
  // pick list with it; only the viewer gets it.
  static constexpr uint16_t ClickDetails = 0xFFFF;  // a left click on a viewer row

  const Settings& settings_;
  PgpEnvironment& env_;
  KeyringState& keys_;
  Ui& ui_;
  const BrowserRun& run_;
  const uint32_t now_ = static_cast<uint32_t>(std::time(nullptr));  // when keys are judged
  const Layout& lay_;
  BrowserColors c_;
  int w_, h_;
  int count_ = 0, rows_ = 0, top_ = 1, cursor_ = 1, tagged_ = 0;
  int counterAt_ = 75;  // the leftmost column a tag counter was written at
  bool started_ = false;       // the window's fixed parts are drawn
  bool noticePending_ = false;  // the reader's notice is still to be shown
  std::u32string search_;  // the characters typed
  SortColumn sort_ = SortUserId;
};

}  // namespace

int32_t RunKeyBrowser(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                      const BrowserRun& run) {
  return Browser(ui, settings, env, keys, run).Run();
}

}  // namespace wx
