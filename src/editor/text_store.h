// The text the message viewer holds: the file mapped into memory (or, where it cannot be
// mapped, read once into one buffer), and a table of screen rows that point into it. A line longer than 79 characters takes several rows
// (a soft wrap: only the screen breaks it; its rows are saved as the one line they
// are). A row becomes a string of its own only when it is edited or added. Rows go in
// blocks of a few thousand, so that a row is inserted or removed without moving all of
// them. Saving writes every row the user did not touch as the bytes it came from, and
// every line with the line end it had: a new line gets the file's usual one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/text_codec.h"
#include "support/text_file.h"

namespace wx {

constexpr size_t EditorLineWidth = 79;

// How a row ends. Soft: its line goes on in the next row. Missing: the file's last line,
// which has no line end.
enum class RowEnd : uint8_t { Soft, CrLf, Lf, Cr, Missing };

std::string_view RowEndBytes(RowEnd end);

// Where a line longer than 79 characters is broken for the screen: after the last blank
// among its first 79 characters (a blank in column 1 does not count), or after the 79th
// character when there is no such blank. The whole line when it fits.
size_t WrapCut(std::string_view line);

// What TextStore::Load found.
struct LoadedText {
  bool Ok = false;
  int Error = 0;  // errno when !ok
};

// A file's bytes in memory pages of their own.
class TextBuffer {
 public:
  TextBuffer() = default;
  ~TextBuffer();
  TextBuffer(TextBuffer&& other) noexcept { *this = std::move(other); }
  TextBuffer& operator=(TextBuffer&& other) noexcept;
  bool Allocate(size_t capacity);  // the old contents go
  bool Grow(size_t capacity);      // the contents stay
  void Free();
  char* Data() const { return data_; }
  size_t Capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

// Whether files are mapped (on, the default) or read into memory of their own; for
// tests: both must give the same text.
void UseMappedText(bool on);

class TextStore {
 public:
  TextStore() = default;
  ~TextStore();
  TextStore(TextStore&& other) noexcept { *this = std::move(other); }
  TextStore& operator=(TextStore&& other) noexcept;

  // Replaces the text with the file's. Not ok (the store emptied) when the file is not a
  // regular file, cannot be opened or fails while being read. A line ends with CR LF, LF
  // or CR alone; Ctrl-Z bytes at the very end of the file are its end-of-file mark, kept
  // for saving and not shown.
  LoadedText Load(const std::string& file);
  // The character set of the text, for where long lines wrap: by character in UTF-8
  // (a row is at most 79 cells), by byte in the single-byte sets. Set before loading.
  void SetCodec(const TextCodec* codec) { codec_ = codec; }
  const TextCodec* Codec() const { return codec_; }
  // The same in steps, so that a viewer can show the beginning of a large file while the
  // rest is read: Begin reads at least `bytes` of the file (all of it when it is
  // shorter) and on until `rows` rows are known or the file ends; each Continue reads
  // `bytes` more. While Loading(), Rows() counts the rows found so far and nothing may
  // be changed. A step that fails empties the store.
  LoadedText Begin(const std::string& file, size_t bytes, size_t rows);
  LoadedText Continue(size_t bytes);
  bool Loading() const { return loader_ != nullptr; }
  void Clear();
  // Whether another program changed the file since it was read: it was truncated under
  // the text (whose rows from there on show zeros), written to, replaced or removed.
  // The text shown may then be partly the new file's, and must not be saved over it.
  bool Changed() const;

  size_t Rows() const { return rows_; }
  std::string_view Row(size_t i) const;  // 0-based
  RowEnd End(size_t i) const;
  // The line end that new lines get: the one most of the file's lines end with (the
  // first of them on a tie), CR LF in a file without any.
  RowEnd UsualEnd() const { return usual_; }
  std::string_view Tail() const { return tail_; }  // the end-of-file mark

  // Row i becomes text, wrapped into as many rows as it needs; the last of them ends as
  // row i did. Returns the number of rows it takes.
  size_t ReplaceRow(size_t i, std::string_view text);
  // Whole lines before row at (at == Rows(): after the last), each wrapped and ended with
  // the usual line end. Inserted between two rows of one line, they end that line's
  // first part there with the usual line end. Returns the number of rows added.
  size_t InsertLines(size_t at, const std::vector<std::string>& lines);
  // Removes row i; a line's other rows keep its line end.
  void EraseRow(size_t i);

  // The text as it is to be saved, in order, in pieces: runs of untouched rows come as
  // one piece of the buffer. write(piece) returns false to stop; ForEachPiece then
  // returns false.
  template <class Write>
  bool ForEachPiece(const Write& write) const;

 private:
  // A row in 8 bytes: where its text is (an offset into the buffer, or for an own row an
  // index into own_), its length and how it ends.
  struct Rec {
    uint64_t Bits = 0;
    static Rec Make(uint64_t where, size_t length, RowEnd end, bool own) {
      return {where | static_cast<uint64_t>(length) << 40 | static_cast<uint64_t>(end) << 48 |
              static_cast<uint64_t>(own) << 51};
    }
    uint64_t Where() const { return Bits & ((uint64_t{1} << 40) - 1); }
    size_t Length() const { return static_cast<size_t>((Bits >> 40) & 0xFF); }
    RowEnd End() const { return static_cast<RowEnd>((Bits >> 48) & 7); }
    bool Own() const { return (Bits >> 51) & 1; }
    void SetEnd(RowEnd end) {
      Bits = (Bits & ~(uint64_t{7} << 48)) | static_cast<uint64_t>(end) << 48;
    }
  };
  static constexpr size_t BlockRows = 4096;
  using Block = std::vector<Rec>;

  // The state of a load in steps.
  struct Loader {
    int Fd = -1;         // -1 when the file is mapped
    size_t Released = 0;  // the mapped pages before this were given back
    size_t Line = 0;     // where the line not yet ended starts
    size_t Scanned = 0;  // the bytes before this were looked at
    size_t LineNumber = 0;
    std::array<size_t, 5> Ends{};     // lines by line end
    std::array<size_t, 5> FirstAt{};  // the first line with each line end
  };
  void AddRec(Rec r);
  // The line [line, at) with its line end: a row, or a row for each screen line of it.
  void Emit(size_t line, size_t at, RowEnd rowEnd);
  // Every line from line on whose line end lies in [from, limit) (the line has none
  // before from); returns where the next line starts. The byte after a CR must be
  // there to look at unless it is `known`, the end of what there is.
  size_t Scan(size_t line, size_t from, size_t limit, size_t known);
  void Finish();
  size_t Cut(std::string_view rest) const;

  std::string_view Text(Rec r) const;
  Rec& At(size_t i);
  const Rec& At(size_t i) const;
  // The block that holds row i (or, for i == rows_, the end) and i's place in it.
  void Locate(size_t i, size_t& block, size_t& index) const;
  void InsertRecs(size_t at, const std::vector<Rec>& recs);
  Rec OwnRow(std::string_view text, RowEnd end);
  void DropOwn(Rec r);
  // The rows of text (wrapped), the last one ending with end.
  void AppendOwnRows(std::vector<Rec>& out, std::string_view text, RowEnd end);

  const char* Bytes() const { return map_ ? map_->Data() : buf_.Data(); }

  TextBuffer buf_;
  std::unique_ptr<MappedFile> map_;  // the file's bytes, when mapped
  std::string path_;                 // the file read, and its state then
  FileStamp stamp_;
  size_t size_ = 0;
  std::vector<Block> blocks_;
  size_t rows_ = 0;
  std::vector<std::string> own_;
  std::vector<uint64_t> freeOwn_;
  RowEnd usual_ = RowEnd::CrLf;
  std::string tail_;
  std::unique_ptr<Loader> loader_;
  const TextCodec* codec_ = nullptr;  // nullptr: code page 437
  // The block the last lookup found, and its first row: the viewer looks near it.
  mutable size_t hintBlock_ = 0, hintFirst_ = 0;
};

template <class Write>
bool TextStore::ForEachPiece(const Write& write) const {
  // A run of untouched rows that follow one another in the buffer, line ends included.
  const char* runStart = nullptr;
  size_t runLength = 0;
  auto flush = [&] {
    if (runLength == 0) return true;
    const bool ok = write(std::string_view(runStart, runLength));
    runLength = 0;
    return ok;
  };
  for (const Block& block : blocks_) {
    for (const Rec r : block) {
      const std::string_view text = Text(r);
      const std::string_view end = RowEndBytes(r.End());
      // An untouched row's line end follows its text in the buffer, if it is the end it
      // had (a soft row's next row follows it).
      const bool inPlace =
          !r.Own() &&
          (r.End() == RowEnd::Soft || r.End() == RowEnd::Missing ||
           std::string_view(text.data() + text.size(),
                            std::min(end.size(), size_ - r.Where() - text.size())) == end);
      if (inPlace && runLength > 0 && runStart + runLength == text.data()) {
        runLength += text.size() + end.size();
        continue;
      }
      if (!flush()) return false;
      if (inPlace) {
        runStart = text.data();
        runLength = text.size() + end.size();
        continue;
      }
      if (!text.empty() && !write(text)) return false;
      if (!end.empty() && !write(end)) return false;
    }
  }
  if (!flush()) return false;
  return tail_.empty() || write(std::string_view(tail_));
}

}  // namespace wx
