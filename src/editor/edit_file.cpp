#include "editor/edit_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "editor/editor_help.h"
#include "editor/editor_lines.h"
#include "editor/help_search.h"
#include "editor/key_insert.h"
#include "editor/save_lines.h"
#include "platform/cp437.h"
#include "platform/input_event.h"
#include "support/editor_command.h"
#include "support/message_charset.h"
#include "support/strings.h"
#include "ui/ask_key.h"
#include "ui/hot_text.h"
#include "ui/line_input.h"
#include "ui/message_box.h"
#include "ui/window_stack.h"

namespace wx {

// Window corners, page length and ReadOnly are not set here; a caller that wants other than the
// EditRequest defaults changes the returned request.
EditRequest EditRequest::FullScreen(const std::string& file, uint16_t startLine, const ColorSet& c,
                                    const std::string& windowTitle) {
  EditRequest r;
  r.FileName = file;
  r.StartLine = startLine;
  r.Bar = c.BarColor;
  r.Border = c.BorderColor;
  r.Title = c.TitleColor;
  r.Normal = c.NormalColor;
  r.Highlight = c.HighlightColor;
  r.WindowTitle = windowTitle;
  return r;
}

namespace {

constexpr char StatusLine[] =
    "Alt ~A~\xFA"
    "Add key ~F~\xFA"
    "Fprint  Line: ~A~\xFA"
    "Add ~E~\xFA"
    "Edit ~Ins~\xFA"
    "Insert ~Del~\xFA"
    "Delete ";
constexpr char HelpStatusLine[] =
    "~/~\xFA"
    "Search ~N~\xFA"
    "Next ~Tab~\xFA"
    "Next topic ~F1~\xFA"
    "Keys  ~Esc~\xFA"
    "Leave ";
constexpr char SavePrompt[] = "Message was changed, save (y/~N~)";
constexpr char SearchPrompt[] = "Search for: ";
constexpr int SearchField = 40;
constexpr uint8_t ArrowUp = 24, ArrowDown = 25, TriangleUp = 30, TriangleDown = 31, Side = 0xB3,
                  Edge = 0xC4;
constexpr uint16_t AltA = 0x1E, AltF = 0x21, AltE = 0x12;
// What is read of a file before its first page is shown.
constexpr size_t FirstBytes = 256 * 1024;
// The longest window title the frame shows.
constexpr size_t MaxTitleShown = 63;
constexpr uint16_t KeyE = 0x4500, KeyA = 0x4100, KeyQ = 0x5100, KeyY = 0x5900;
constexpr uint16_t KeyN = 0x4E00, KeyS = 0x5300, Slash = 0x2F00, ShiftTab = 0x0F;

// A message box line naming a file; a long path keeps its end, where the name is, so that
// the line fits the box.
std::string Named(const std::string& before, const std::string& file, int error) {
  constexpr size_t Room = 75;
  const std::string after = error ? std::string(": ") + std::strerror(error) : std::string();
  std::string shown = file;
  const size_t fixed = before.size() + after.size();
  // "Could not read " and ": No such file or directory" take 42 characters, so a path of 50 keeps
  // its last 30 behind "..." and the line is exactly 75 long. The test against fixed + 3 stops the
  // unsigned subtraction from wrapping when the fixed text alone fills the room.
  if (fixed + shown.size() > Room) {
    const size_t keep = Room > fixed + 3 ? Room - fixed - 3 : 0;
    shown = "..." + file.substr(file.size() - std::min(keep, file.size()));
  }
  return before + shown + after;
}

class Editor {
 public:
  Editor(EditorContext& ctx, const EditRequest& r)
      : ctx_(ctx),
        ui_(ctx.Ui),
        r_(r),
        w_(r.X2 - r.X1 + 1),
        h_(r.Y2 - r.Y1 + 1),
        pageCap_(std::max(0, std::min<int>(r.PageLines, h_ - 2))) {}

  void Run() {
    codec_ = r_.Codec ? r_.Codec : FindFileCharset(r_.FileName, ctx_.Settings.DefaultChrs).Codec;
    text_.SetCodec(codec_);
    // A large file shows its first page while the rest of it is read.
    const LoadedText loaded =
        text_.Begin(r_.FileName, FirstBytes, static_cast<size_t>(r_.StartLine) + pageCap_);
    if (!loaded.Ok) {
      ReadFailed(loaded.Error);
      return;
    }
    Console& con = ui_.Con;
    const bool cursorWasVisible = con.CursorVisible();
    con.CursorOff();
    const int cx = con.WhereX(), cy = con.WhereY();
    const uint8_t attr = con.TextAttr();
    if (!ui_.Windows.OpenWindow(r_.X1, r_.Y1, r_.X2, r_.Y2, r_.Title, r_.Border, r_.WindowTitle)) {
      if (cursorWasVisible) con.CursorOn();
      return;
    }
    ui_.Windows.FrameWindow(OpenLeftFrame, r_.WindowTitle, r_.Title, r_.Border);
    ui_.Mouse.ShowMouse();
    // The signature's words stand in the top edge, and come there when they are ready.
    DrawSignatureWords();
    const WordsWatch watch(ctx_, [this] { DrawSignatureWords(); });

    cur_ = N() == 0 ? 0 : std::clamp<int>(r_.StartLine, 1, N());
    p_ = std::min(pageCap_, N());
    top_ = cur_;
    if (N() < cur_ + p_) top_ = std::max(1, N() - p_ + 1);
    top_ = std::max(top_, 1);
    DrawStatus();

    for (;;) {
      Draw();
      TellIfChanged();
      if (text_.Loading()) {
        con.Flush();
        const LoadedText rest = text_.Continue(SIZE_MAX);
        if (!rest.Ok) {
          con.SetTextAttr(attr);
          con.GotoXY(cx, cy);
          ui_.Windows.CloseWindow();
          con.CursorOn();
          ReadFailed(rest.Error);
          return;
        }
        continue;
      }
      const uint16_t event = NextEvent();
      if (event == KeyQ || event == key::Esc || event == key::Enter) break;
      Command(event);
    }

    con.SetTextAttr(attr);
    con.GotoXY(cx, cy);
    ui_.Mouse.HideMouse();
    if (changed_ && !r_.ReadOnly &&
        AskKey(ui_, SavePrompt, r_.Border, r_.Normal, r_.Highlight) == KeyY)
      Save();
    text_.Clear();
    ui_.Windows.CloseWindow();
    con.CursorOn();
  }

 private:
  int N() const { return static_cast<int>(text_.Rows()); }

  // Leaves the mouse pointer hidden, so a caller that carries on editing has to show it again, as
  // ExternalEditor does.
  void ReadFailed(int error) {
    ui_.Mouse.HideMouse();
    MessageBox(ui_, Named("Could not read ", r_.FileName, error), 0);
  }

  void Save() {
    const int error = SaveText(r_.FileName, text_);
    if (error == ChangedElsewhere)
      MessageBox(ui_, Named("Not saved, changed by another program: ", r_.FileName, 0), 0);
    else if (error)
      MessageBox(ui_, Named("Could not save ", r_.FileName, error), 0);
  }

  // Once: the file shown was changed by another program (a save will not write over it).
  void TellIfChanged() {
    if (toldChanged_ || !text_.Changed()) return;
    toldChanged_ = true;
    ui_.Mouse.HideMouse();
    MessageBox(ui_, Named("Changed by another program: ", r_.FileName, 0), 0);
    ui_.Mouse.ShowMouse();
  }

  // Screen drawing, in window positions.
  void Put(int x, int y, std::string_view s, uint8_t attr) {
    ui_.Windows.WriteStrAt(x, y, s, attr);
  }
  void Fill(int x, int y, int n, uint8_t ch, uint8_t attr) {
    ui_.Windows.FillCharsAt(x, y, n, ch, attr);
  }

  // Hands the redraw of the signature's words over while the window is open.
  class WordsWatch {
   public:
    WordsWatch(EditorContext& ctx, std::function<void()> redraw) : ctx_(ctx) {
      if (ctx_.OnSignatureWords) ctx_.OnSignatureWords(std::move(redraw));
    }
    ~WordsWatch() {
      if (ctx_.OnSignatureWords) ctx_.OnSignatureWords(nullptr);
    }
    WordsWatch(const WordsWatch&) = delete;
    WordsWatch& operator=(const WordsWatch&) = delete;

   private:
    EditorContext& ctx_;
  };

  // Right of the title in the top edge, one frame character after it, between blanks.
  void DrawSignatureWords() {
    if (!ctx_.SignatureWords) return;
    const int title = static_cast<int>(std::min<size_t>(r_.WindowTitle.size(), MaxTitleShown));
    const int shown = std::min(title, std::max(w_ - 2, 0));
    const int from = 1 + (w_ - shown) / 2 + shown + 1;
    const int room = w_ - from - 2;  // up to the corner, less the two blanks
    if (room < 1) return;
    const std::u32string words = ctx_.SignatureWords(static_cast<size_t>(room));
    if (!words.empty()) ui_.Windows.WriteCharsAt(from, 1, U" " + words + U" ", r_.Title);
  }

  void DrawStatus() {
    ui_.Con.GotoXY(3, h_);
    WriteHot(ui_.Con, r_.ReadOnly ? HelpStatusLine : StatusLine, r_.Title, r_.Highlight);
  }

  // Restoring the border character when a mark is not shown wipes the arrow left by an earlier
  // draw.
  void Mark(int row, bool shown, uint8_t ch) {
    if (shown)
      Fill(w_, row, 1, ch, r_.Title);
    else
      Fill(w_, row, 1, Side, r_.Border);
  }

  void Draw() {
    const LineColors colors{r_.Border, r_.Title, ui_.Colors.TmNiceColor, r_.Highlight, r_.Normal};
    Mark(2, cur_ > 1, ArrowUp);
    Mark(3, cur_ > 1, TriangleUp);
    Mark(h_ - 2, cur_ < N(), TriangleDown);
    Mark(h_ - 1, cur_ < N(), ArrowDown);
    const int width = static_cast<int>(EditorLineWidth);
    for (int k = 0; k < p_; ++k) {
      const int n = top_ + k;
      const std::string_view row = text_.Row(static_cast<size_t>(n - 1));
      const uint8_t attr = n == cur_ ? r_.Bar : LineColor(row, colors);
      if (codec_->IsCp437()) {
        std::string text(row.substr(0, EditorLineWidth));
        PadRight(text, ' ', EditorLineWidth);
        Put(1, 2 + k, text, attr);
        continue;
      }
      // The rows shown are decoded, and only they: a row is at most 79 cells.
      codec_->Decode(row, decoded_);
      const int used = ui_.Windows.WriteCharsAt(1, 2 + k, decoded_, attr, width);
      if (used < width) Fill(1 + used, 2 + k, width - used, ' ', attr);
    }
    for (int row = p_ + 2; row <= h_ - 2; ++row) {
      Put(1, row, "~", r_.Normal);
      Fill(2, row, width - 1, ' ', r_.Normal);
    }
    // The row above the bottom edge shows no "~"; it is blank when no line is on it.
    if (p_ + 1 < h_ - 1) Fill(1, h_ - 1, width, ' ', r_.Border);
    // The number of rows is known once the whole file is read.
    if (!text_.Loading()) DrawCounter();
  }

  // Cur and N, each right-aligned in three columns, from column 70. A text of more lines
  // than that has room for moves the counter left so that it ends before the corner; the
  // edge and the status line come back where a wider counter stood.
  void DrawCounter() {
    const auto right3 = [](int n) {
      const std::string s = IntToStr(n);
      return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
    };
    const std::string text = right3(cur_) + "/" + right3(N());
    const int width = static_cast<int>(text.size());
    // In an 80-column window "  5/120" is 7 wide and stays at 70, while "12000/12345" is 11 wide
    // and moves to 69, ending at column 79, just before the corner.
    const int x = std::max(1, std::min(70, w_ - width));
    if (counterX_ < x) {
      Fill(counterX_, h_, x - counterX_, Edge, r_.Border);
      if (counterX_ < 70) DrawStatus();
    }
    counterX_ = x;
    Put(x, h_, text, r_.Title);
    if (x + width < w_) Fill(x + width, h_, w_ - x - width, Edge, r_.Border);
  }

  uint16_t NextEvent() {
    // Mouse cells count from 0: the window's column w_ is mouse column x1 + w_ - 2, its
    // row k mouse row y1 + k - 2.
    const int markCol = r_.X1 + w_ - 2;
    // These must match the rows Draw passes to Mark, which are 2, 3, h_ - 2 and h_ - 1. With Y1 1
    // and h_ 25 they are mouse rows 1, 2, 22 and 23.
    const int rowUp = r_.Y1, rowHome = r_.Y1 + 1, rowEnd = r_.Y1 + h_ - 4, rowDown = r_.Y1 + h_ - 3;
    for (;;) {
      if (ui_.Kbd.KeyWaiting()) return ui_.Kbd.GetKey(true);
      const MouseReading m = ui_.Mouse.MouseStatus();
      if (m.Right) {
        ui_.Mouse.WaitButtonRelease(2);
        return key::Esc;
      }
      if (!m.Left || m.Col != markCol) continue;
      if (m.Row == rowUp || m.Row == rowDown) {
        ui_.Con.Delay(10);  // holding the button scrolls at a steady pace
        return m.Row == rowUp ? key::Up : key::Down;
      }
      // No release is awaited: a button held down repeats Home or End, which changes nothing after
      // the first time.
      if (m.Row == rowHome) return key::Home;
      if (m.Row == rowEnd) return key::End;
    }
  }

  // Top within the text and the current line on the page.
  void KeepInView() {
    // p_ comes first because the limits of top_ depend on it. If 100 rows shrink to 10 while cur_
    // is 50, top_ 40 and pageCap_ 23, then p_ and cur_ become 10 and top_ becomes 1. An empty text
    // ends with cur_ 0 and top_ 1.
    p_ = std::min(pageCap_, N());
    cur_ = std::min(cur_, N());
    if (N() > 0 && cur_ < 1) cur_ = 1;
    top_ = std::clamp(top_, 1, std::max(1, N() - p_ + 1));
    if (cur_ >= 1 && cur_ < top_) top_ = cur_;
    if (cur_ > top_ + p_ - 1) top_ = std::max(1, cur_ - p_ + 1);
  }

  // N() + 1 is allowed and appends; 0 is not, since at - 1 would wrap to a huge index. cur_ and
  // top_ stay as they are, so after an insertion before the current row the bar is on the first
  // new row.
  void Insert(int at, const EditorLines& more) {  // before row `at` (1-based)
    text_.InsertLines(static_cast<size_t>(at - 1), more);
    p_ = std::min(pageCap_, N());
    changed_ = true;
  }

  void Command(uint16_t event) {
    const int n = N();
    // In a read-only view only the movement keys reach the switch below. A new movement key must
    // therefore be added to MovesTheBar as well, or the viewer will ignore it.
    if (r_.ReadOnly && !MovesTheBar(event)) {
      HelpCommand(event);
      return;
    }
    switch (event) {
      case key::Down:
      case key::Left:
        if (n > 0) {
          // On the last row of the page both values move, which scrolls the text; elsewhere only
          // the bar moves. Up mirrors this at the first row.
          if (cur_ == top_ + p_ - 1 && cur_ < n) {
            ++top_;
            ++cur_;
          } else if (cur_ < n) {
            ++cur_;
          }
        }
        break;
      case key::Up:
      case key::Right:
        if (n > 0) {
          if (cur_ == top_ && cur_ > 1) {
            --top_;
            --cur_;
          } else if (cur_ > top_) {
            --cur_;
          }
        }
        break;
      case key::Home:
        if (n > 0) cur_ = top_ = 1;
        break;
      case key::End:
        if (n > 0) {
          top_ = std::max(1, n - p_ + 1);
          cur_ = n;
        }
        break;
      case key::PgUp:
        if (n == 0) break;
        // The bar keeps its place on the page: with 23 page rows, top_ 30 and cur_ 35 become 7 and
        // 12. With less than a full page above, both go to 1.
        if (top_ > p_) {
          top_ -= p_;
          cur_ -= p_;
        } else {
          top_ = cur_ = 1;
        }
        break;
      case key::PgDn:
        if (n == 0) break;
        // With 100 rows and 23 on a page, a top_ below 54 moves a whole page. On the last page,
        // top_ 78, only the bar goes to the end. In between, top_ becomes 78 and the bar follows
        // but is kept on the page: from top_ and cur_ 54 it would land on 77, so it is set to 78.
        if (top_ < n - 2 * p_) {
          top_ += p_;
          cur_ += p_;
        } else if (top_ == n - p_ + 1) {
          cur_ = n;
        } else {
          top_ = std::max(1, n - p_ + 1);
          cur_ = std::max(std::min(cur_ + p_, n), top_);
        }
        break;
      case KeyE:
        if (n > 0) EditLine();
        break;
      case key::Ins:
        // Set before the insertion, because Insert needs a position of at least 1.
        if (n == 0) cur_ = 1;
        Insert(cur_, EditorLines(1));
        break;
      case KeyA:
        // The new row goes to the end of the text while the bar stays where it is, except in an
        // empty text, where it moves to the new row.
        Insert(n + 1, EditorLines(1));
        if (cur_ == 0) cur_ = 1;
        break;
      case key::Del:
        if (n > 0) Delete();
        break;
      case AltA:
        AddKey();
        break;
      case AltF:
        AddFingerprint();
        break;
      case AltE:
        ExternalEditor();
        break;
      case key::F1:
        ShowEditorHelp(ui_, r_.Title, r_.Border, r_.Highlight);
        break;
      default:
        break;
    }
  }

  static bool MovesTheBar(uint16_t event) {
    switch (event) {
      case key::Down:
      case key::Left:
      case key::Up:
      case key::Right:
      case key::Home:
      case key::End:
      case key::PgUp:
      case key::PgDn:
        return true;
      default:
        return false;
    }
  }

  // The keys of the read-only viewer beside those that move the bar; any other key,
  // editing keys included, does nothing.
  void HelpCommand(uint16_t event) {
    switch (event) {
      case Slash:
      case KeyS:
        AskSearch();
        break;
      case KeyN:
        if (search_.empty())
          AskSearch();
        else
          SearchFrom(cur_);
        break;
      case key::Tab:
      case ShiftTab:
        // A result of 0 leaves the bar where it is.
        if (const int line = NextTopic(text_, cur_, event == key::Tab ? 1 : -1)) GoTo(line);
        break;
      case key::F1:
        ShowHelpViewerHelp(ui_, r_.Title, r_.Border, r_.Highlight);
        break;
      default:
        break;
    }
  }

  // The search text is typed over the bottom row, which is drawn again afterwards.
  void AskSearch() {
    const int x = 3, promptLen = static_cast<int>(sizeof SearchPrompt - 1);
    LineField field;
    field.X = x + promptLen;
    field.Y = h_;
    field.Width = SearchField;
    field.Back = 1;
    field.Fore = 7;
    field.Fill = 0xB0;
    Fill(1, h_, w_ - 1, Edge, r_.Border);
    Put(x, h_, SearchPrompt, r_.Title);
    const uint8_t attr = ui_.Con.TextAttr();
    ui_.Con.CursorOn();
    const CharLineResult typed = LineInputChars(ui_, field, search_, Typeable());
    ui_.Con.CursorOff();
    ui_.Con.SetTextAttr(attr);
    Fill(1, h_, w_ - 1, Edge, r_.Border);
    counterX_ = 70;
    DrawStatus();
    if (typed.End == InputEnd::Escape || typed.Text.empty()) return;
    search_ = typed.Text;
    SearchFrom(cur_);
  }

  void SearchFrom(int from) {
    if (const int line = FindChars(text_, from, search_, *codec_)) {
      GoTo(line);
    } else {
      std::string shown;
      for (const char32_t ch : search_) shown += static_cast<char>(Cp437Shown(ch));
      MessageBox(ui_, "Could not find `" + shown + "'", 500);
    }
  }

  // The bar on line, which comes to the top of the page when it was not shown.
  void GoTo(int line) {
    cur_ = line;
    if (cur_ < top_ || cur_ > top_ + p_ - 1) top_ = cur_;
    // Near the end this pulls the page back so that it is full: row 90 of 100 with 23 page rows
    // sets top_ to 90 first, then to 78.
    KeepInView();
  }

  void EditLine() {
    LineField field;
    field.X = 1;
    field.Y = 2 + cur_ - top_;
    field.Width = 78;
    field.Back = 1;
    field.Fore = 7;
    field.Fill = 0xB0;
    // The line is edited as the characters it holds in the message's character set, and
    // written back in it; a byte that is not valid there stays the byte it was.
    const std::u32string line = codec_->Decode(text_.Row(static_cast<size_t>(cur_ - 1)));
    const uint8_t attr = ui_.Con.TextAttr();
    ui_.Con.CursorOn();
    noteShown_ = false;
    const CharLineResult edited = LineInputChars(ui_, field, line, Typeable());
    ui_.Con.CursorOff();
    ui_.Con.SetTextAttr(attr);
    if (noteShown_) {
      Fill(1, h_, w_ - 1, Edge, r_.Border);
      counterX_ = 70;
      DrawStatus();
    }
    std::string bytes;
    if (edited.End != InputEnd::Escape && codec_->Encode(edited.Text, bytes)) {
      text_.ReplaceRow(static_cast<size_t>(cur_ - 1), bytes);
      changed_ = true;
    }
  }

  // What may be typed into the text: the characters its character set has. Another is
  // refused with a beep and a note on the bottom edge, never written as something else.
  CharRule Typeable() {
    CharRule rule;
    rule.Takes = [this](char32_t ch) { return ch >= 0x20 && ch != 0x7F && codec_->Has(ch); };
    rule.Refused = [this](char32_t ch) {
      ui_.Con.Term().Bell();
      std::string note = " Not in " + codec_->Name() + ": ";
      Fill(1, h_, w_ - 1, Edge, r_.Border);
      Put(3, h_, note, r_.Title);
      const int x = 3 + static_cast<int>(note.size());
      ui_.Windows.WriteCharsAt(x, h_, std::u32string(1, ch) + U" ", r_.Title);
      noteShown_ = true;
    };
    return rule;
  }

  void Delete() {
    text_.EraseRow(static_cast<size_t>(cur_ - 1));
    const int n = N();
    // Deleting the last row moves the bar to the one before it; deleting the only row gives 0, the
    // value for an empty text.
    if (cur_ > n) --cur_;
    if (n <= top_ + p_) {
      top_ = std::max(1, n - p_ + 1);
      if (cur_ < top_ && n > 0) cur_ = top_;
    }
    // One row goes at a time, so p_ exceeds n by at most one. With 5 rows shown and 4 left it must
    // drop to 4, or Draw would ask for a fifth row.
    if (p_ > n) {
      Fill(1, p_ + 1, static_cast<int>(EditorLineWidth), ' ', r_.Border);
      --p_;
    }
    changed_ = true;
  }

  void AddKey() {
    KeyBlock block = AddKeyBlock(ctx_, r_.FileName, r_);
    // Kept apart from the insertion because AddKeyBlock can report a change without returning
    // lines.
    if (block.Changed) changed_ = true;
    if (!block.Lines.empty()) {
      // The block goes below the current row, whereas a fingerprint line goes above it.
      const int at = cur_ == 0 ? 1 : cur_ + 1;
      Insert(at, block.Lines);
    }
    if (cur_ == 0 && N() > 0) cur_ = 1;
  }

  void AddFingerprint() {
    std::optional<std::string> line = FingerprintLine(ctx_, r_);
    // Without a line nothing is touched, so cur_ stays 0 in an empty text.
    if (!line) return;
    if (cur_ == 0) cur_ = 1;
    Insert(cur_, EditorLines{std::move(*line)});
  }

  void ExternalEditor() {
    if (EditorCommand(ctx_.Settings).empty() || !ctx_.RunExternalEditor) {
      MessageBox(ui_, "Editor not defined in WENDAX.CFG!", 0);
      return;
    }
    ctx_.RunExternalEditor(r_.FileName);
    TextStore reloaded;
    // The editor may have changed the CHRS kludge: the text is read in what it names now.
    const TextCodec* codec =
        r_.Codec ? r_.Codec : FindFileCharset(r_.FileName, ctx_.Settings.DefaultChrs).Codec;
    reloaded.SetCodec(codec);
    const LoadedText loaded = reloaded.Load(r_.FileName);
    if (!loaded.Ok) {
      // The text held stays: nothing of it is lost because the file went away.
      ReadFailed(loaded.Error);
      ui_.Mouse.ShowMouse();
      return;
    }
    text_ = std::move(reloaded);
    codec_ = codec;
    toldChanged_ = false;
    KeepInView();
  }

  EditorContext& ctx_;
  Ui& ui_;
  const EditRequest& r_;
  const int w_, h_, pageCap_;
  TextStore text_;
  int cur_ = 0, top_ = 1, p_ = 0;
  int counterX_ = 70;
  bool changed_ = false;
  bool toldChanged_ = false;
  std::u32string search_;  // the read-only viewer's last search text
  const TextCodec* codec_ = &TextCodec::Cp437();  // the text's character set
  std::u32string decoded_;                        // a row being drawn
  bool noteShown_ = false;  // a refused character's note is on the bottom edge
};

}  // namespace

// Returns only when the user leaves or the file cannot be shown; the temporary Editor lives until
// then, so its references to ctx and request stay valid.
void EditFile(EditorContext& ctx, const EditRequest& request) {
  Editor(ctx, request).Run();
}

}  // namespace wx
