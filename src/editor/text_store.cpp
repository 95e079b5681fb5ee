#include "editor/text_store.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "support/open_file.h"

namespace wx {

namespace {

constexpr char CtrlZ = 26;
constexpr uint64_t MaxBuffer = uint64_t{1} << 40;  // what a row's offset can reach

bool g_mapText = true;

// Memory for a file's text that cannot be mapped: pages of its own. No huge pages: where
// the system makes them on request only, it compacts memory for each of them first, which
// costs more than the faults they save.
char* MapBuffer(size_t capacity) {
  void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  return static_cast<char*>(p);
}

}  // namespace

void UseMappedText(bool on) {
  g_mapText = on;
}

TextBuffer::~TextBuffer() {
  Free();
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool TextBuffer::Allocate(size_t capacity) {
  Free();
  data_ = MapBuffer(capacity);
  if (!data_) return false;
  capacity_ = capacity;
  return true;
}

bool TextBuffer::Grow(size_t capacity) {
  // The mapping may move, which makes earlier pointers and views into it invalid; rows survive
  // because they hold offsets. On failure the old mapping and capacity stay as they were.
  void* p = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
  return true;
}

void TextBuffer::Free() {
  if (data_) ::munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}

// Soft and Missing have no bytes, so the rows of a wrapped line join again when their text and
// ends are written in order.
std::string_view RowEndBytes(RowEnd end) {
  switch (end) {
    case RowEnd::CrLf:
      return "\r\n";
    case RowEnd::Lf:
      return "\n";
    case RowEnd::Cr:
      return "\r";
    case RowEnd::Soft:
    case RowEnd::Missing:
      break;
  }
  return {};
}

// Gives the length of the first row of a line. A cut is at least 2, because the search skips
// column 1, so the wrapping loops always move on.
size_t WrapCut(std::string_view line) {
  if (line.size() <= EditorLineWidth) return line.size();
  // The last blank in columns 2 to 79.
  const void* blank = ::memrchr(line.data() + 1, ' ', EditorLineWidth - 1);
  if (!blank) return EditorLineWidth;
  // The blank stays at the end of the row: with the last one in column 70 the offset is 69, the
  // cut 70, and the next row starts at column 71.
  return static_cast<size_t>(static_cast<const char*>(blank) - line.data()) + 1;
}

size_t TextStore::Cut(std::string_view rest) const {
  // A row holds at most 255 bytes (its length is a byte).
  return codec_ && codec_->IsUtf8() ? codec_->WrapCut(rest, EditorLineWidth, 255) : WrapCut(rest);
}

TextStore::~TextStore() {
  Clear();
}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
  if (this != &other) {
    Clear();
    buf_ = std::move(other.buf_);
    map_ = std::move(other.map_);
    path_ = std::move(other.path_);
    stamp_ = other.stamp_;
    size_ = std::exchange(other.size_, 0);
    blocks_ = std::move(other.blocks_);
    rows_ = std::exchange(other.rows_, 0);
    own_ = std::move(other.own_);
    freeOwn_ = std::move(other.freeOwn_);
    usual_ = other.usual_;
    tail_ = std::move(other.tail_);
    loader_ = std::move(other.loader_);
    codec_ = other.codec_;
    hintBlock_ = hintFirst_ = 0;
    other.Clear();
  }
  return *this;
}

void TextStore::Clear() {
  if (loader_ && loader_->Fd >= 0) ::close(loader_->Fd);
  loader_.reset();
  buf_.Free();
  map_.reset();
  path_.clear();
  stamp_ = {};
  size_ = 0;
  blocks_.clear();
  blocks_.shrink_to_fit();
  rows_ = 0;
  own_.clear();
  freeOwn_.clear();
  usual_ = RowEnd::CrLf;
  tail_.clear();
  hintBlock_ = hintFirst_ = 0;
}

void TextStore::AddRec(Rec r) {
  if (blocks_.empty() || blocks_.back().size() == BlockRows) {
    blocks_.emplace_back();
    blocks_.back().reserve(BlockRows);
  }
  blocks_.back().push_back(r);
  ++rows_;
}

void TextStore::Emit(size_t line, size_t at, RowEnd rowEnd) {
  Loader& l = *loader_;
  const auto kind = static_cast<size_t>(rowEnd);
  if (l.Ends[kind]++ == 0) l.FirstAt[kind] = l.LineNumber;
  ++l.LineNumber;
  size_t where = line;
  if (at - line > EditorLineWidth) {
    std::string_view rest(Bytes() + line, at - line);
    while (rest.size() > EditorLineWidth) {
      const size_t cut = Cut(rest);
      if (cut >= rest.size()) break;
      AddRec(Rec::Make(where, cut, RowEnd::Soft, false));
      where += cut;
      rest.remove_prefix(cut);
    }
  }
  AddRec(Rec::Make(where, at - where, rowEnd, false));
}

size_t TextStore::Scan(size_t line, size_t from, size_t limit, size_t known) {
  const char* text = Bytes();
  auto at = [&](size_t pos) {
    if (pos < line) return;  // the LF of a CR LF
    if (text[pos] == '\n') {
      Emit(line, pos, RowEnd::Lf);
      line = pos + 1;
    } else if (pos + 1 < known && text[pos + 1] == '\n') {
      Emit(line, pos, RowEnd::CrLf);
      line = pos + 2;
    } else {
      Emit(line, pos, RowEnd::Cr);
      line = pos + 1;
    }
  };
  size_t i = std::max(line, from);
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  auto bits = [&](const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint64_t>(static_cast<uint16_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
  };
  for (; i + 64 <= limit; i += 64) {
    const char* p = text + i;
    uint64_t mask = bits(p) | bits(p + 16) << 16 | bits(p + 32) << 32 | bits(p + 48) << 48;
    for (; mask != 0; mask &= mask - 1) at(i + static_cast<size_t>(__builtin_ctzll(mask)));
  }
#endif
  for (; i < limit; ++i)
    if (text[i] == '\r' || text[i] == '\n') at(i);
  return line;
}

LoadedText TextStore::Load(const std::string& file) {
  LoadedText result = Begin(file, SIZE_MAX, 0);
  while (result.Ok && Loading()) result = Continue(SIZE_MAX);
  return result;
}

LoadedText TextStore::Begin(const std::string& file, size_t bytes, size_t rows) {
  Clear();
  LoadedText result;
  // Refuses what is not a regular file, without blocking on a FIFO or a device.
  int fd = OpenRegularFile(file);
  if (fd < 0) {
    result.Error = errno;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.Error = errno;
    ::close(fd);
    return result;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size >= MaxBuffer) {
    result.Error = EFBIG;
    ::close(fd);
    return result;
  }
  path_ = file;
  stamp_ = DescriptorStamp(fd);
  loader_ = std::make_unique<Loader>();
  loader_->FirstAt.fill(SIZE_MAX);
  // Mapped, the file's pages are the page cache's own: nothing is copied, and no fresh
  // memory is cleared for them.
  if (g_mapText && size > 0) {
    map_ = std::make_unique<MappedFile>();
    if (map_->Map(fd, static_cast<size_t>(size))) {
      ::close(fd);
      fd = -1;
    } else {
      map_.reset();
    }
  }
  if (fd >= 0 && !buf_.Allocate(static_cast<size_t>(size) + 1)) {
    result.Error = errno;
    ::close(fd);
    Clear();
    return result;
  }
  loader_->Fd = fd;
  result = Continue(bytes);
  while (result.Ok && Loading() && rows_ < rows) result = Continue(bytes);
  return result;
}

LoadedText TextStore::Continue(size_t bytes) {
  LoadedText result;
  if (!loader_) {
    result.Ok = true;
    return result;
  }
  Loader& l = *loader_;
  // The file is read a megabyte at a time and its lines found while that part is still
  // in the processor's cache.
  constexpr size_t Step = size_t{1} << 20;
  const size_t stop = bytes > SIZE_MAX - size_ ? SIZE_MAX : size_ + bytes;
  if (map_) {
    // The pages whose lines are all known are given back as the scan leaves them: the
    // rows read them again from the page cache when they are shown or saved.
    while (size_ < std::min(stop, map_->Size())) {
      size_ = std::min({size_ + Step, stop, map_->Size()});
      l.Line = Scan(l.Line, l.Scanned, size_ - 1, size_);
      l.Scanned = size_ - 1;
      l.Released = map_->Release(l.Released, l.Line);
    }
    result.Ok = true;
    if (size_ == map_->Size()) Finish();
    return result;
  }
  bool atEnd = false;
  int error = 0;
  while (size_ < stop) {
    if (size_ == buf_.Capacity()) {
      if (buf_.Capacity() >= MaxBuffer) {
        error = EFBIG;
        break;
      }
      if (!buf_.Grow(buf_.Capacity() * 2)) {
        error = errno;
        break;
      }
    }
    const ssize_t n =
        ::read(l.Fd, buf_.Data() + size_, std::min({Step, buf_.Capacity() - size_, stop - size_}));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) {
      atEnd = true;
      break;
    }
    size_ += static_cast<size_t>(n);
    l.Line = Scan(l.Line, l.Scanned, size_ - 1, size_);
    l.Scanned = size_ - 1;
  }
  if (error != 0) {
    Clear();
    result.Error = error;
    return result;
  }
  result.Ok = true;
  if (atEnd) Finish();
  return result;
}

void TextStore::Finish() {
  Loader& l = *loader_;
  if (l.Fd >= 0) ::close(l.Fd);
  const char* text = Bytes();
  // Ctrl-Z bytes at the very end are the DOS end-of-file mark, not text; the bytes before
  // them that were not looked at yet are.
  size_t end = size_;
  while (end > l.Line && text[end - 1] == CtrlZ) --end;
  tail_.assign(text + end, size_ - end);
  l.Line = Scan(l.Line, std::min(l.Scanned, end), end, end);
  if (l.Line < end) Emit(l.Line, end, RowEnd::Missing);
  // The usual line end: the most frequent, the first seen among equals.
  size_t best = 0;
  for (const RowEnd e : {RowEnd::CrLf, RowEnd::Lf, RowEnd::Cr}) {
    const auto k = static_cast<size_t>(e);
    if (l.Ends[k] > best ||
        (l.Ends[k] == best && best > 0 && l.FirstAt[k] < l.FirstAt[static_cast<size_t>(usual_)])) {
      best = l.Ends[k];
      usual_ = e;
    }
  }
  loader_.reset();
}

std::string_view TextStore::Text(Rec r) const {
  if (r.Own()) return own_[r.Where()];
  return std::string_view(Bytes() + r.Where(), r.Length());
}

bool TextStore::Changed() const {
  if (map_ && map_->Damaged()) return true;
  return stamp_.Valid && PathStamp(path_) != stamp_;
}

// Walks forward from the last block found, or from the start when i lies before it. With blocks of
// 3 and 2 rows, 3 gives block 1 index 0, and 5, the row count, gives block 1 index 2, where an
// insertion appends. Even const calls write the hint, so threads must not read one store at the
// same time without a lock.
void TextStore::Locate(size_t i, size_t& block, size_t& index) const {
  size_t b = hintBlock_, first = hintFirst_;
  if (b >= blocks_.size() || i < first) b = first = 0;
  while (b < blocks_.size() && i >= first + blocks_[b].size()) {
    // The end of the text is the end of the last block.
    if (b + 1 == blocks_.size() && i == first + blocks_[b].size()) break;
    first += blocks_[b].size();
    ++b;
  }
  hintBlock_ = b;
  hintFirst_ = first;
  block = b;
  index = i - first;
}

const TextStore::Rec& TextStore::At(size_t i) const {
  size_t b, k;
  Locate(i, b, k);
  return blocks_[b][k];
}

TextStore::Rec& TextStore::At(size_t i) {
  size_t b, k;
  Locate(i, b, k);
  return blocks_[b][k];
}

std::string_view TextStore::Row(size_t i) const {
  return Text(At(i));
}

RowEnd TextStore::End(size_t i) const {
  return At(i).End();
}

TextStore::Rec TextStore::OwnRow(std::string_view text, RowEnd end) {
  uint64_t slot;
  if (!freeOwn_.empty()) {
    slot = freeOwn_.back();
    freeOwn_.pop_back();
    own_[slot].assign(text);
  } else {
    slot = own_.size();
    own_.emplace_back(text);
  }
  return Rec::Make(slot, text.size(), end, true);
}

void TextStore::DropOwn(Rec r) {
  if (!r.Own()) return;
  // Swapping frees the memory, which clear() could keep. The empty slot stays, since other Recs
  // refer to slots by number.
  std::string().swap(own_[r.Where()]);
  freeOwn_.push_back(r.Where());
}

void TextStore::AppendOwnRows(std::vector<Rec>& out, std::string_view text, RowEnd end) {
  while (text.size() > EditorLineWidth) {
    const size_t cut = Cut(text);
    if (cut >= text.size()) break;
    out.push_back(OwnRow(text.substr(0, cut), RowEnd::Soft));
    text.remove_prefix(cut);
  }
  out.push_back(OwnRow(text, end));
}

void TextStore::InsertRecs(size_t at, const std::vector<Rec>& recs) {
  if (recs.empty()) return;
  if (blocks_.empty()) blocks_.emplace_back();
  size_t b, k;
  Locate(at, b, k);
  Block& block = blocks_[b];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(k), recs.begin(), recs.end());
  rows_ += recs.size();
  hintBlock_ = b;
  hintFirst_ = at - k;
  // A block that grew past twice its size is split, so that none grows without bound.
  if (block.size() > 2 * BlockRows) {
    Block second(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2), block.end());
    block.resize(block.size() / 2);
    block.shrink_to_fit();
    // The first half keeps index b and its first row, so the hint set above still holds.
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(second));
  }
}

// Returns the number of rows the text now takes. The first takes the place of row i, the others
// follow it, and the last gets the old row's end; later rows are not wrapped again.
size_t TextStore::ReplaceRow(size_t i, std::string_view text) {
  Rec& r = At(i);
  const RowEnd end = r.End();
  if (text.size() <= EditorLineWidth) {
    const Rec old = r;
    const Rec made = OwnRow(text, end);  // may move own_, not the blocks
    At(i) = made;
    DropOwn(old);
    return 1;
  }
  std::vector<Rec> recs;
  AppendOwnRows(recs, text, end);
  const Rec old = At(i);
  At(i) = recs.front();
  DropOwn(old);
  InsertRecs(i + 1, std::vector<Rec>(recs.begin() + 1, recs.end()));
  return recs.size();
}

// Returns rows, not lines: a 100-character line with a blank in column 70 and an empty line make
// 3. A position beyond the end appends.
size_t TextStore::InsertLines(size_t at, const std::vector<std::string>& lines) {
  if (lines.empty()) return 0;
  at = std::min(at, rows_);
  std::vector<Rec> recs;
  for (const std::string& l : lines) AppendOwnRows(recs, l, usual_);
  if (at > 0) {
    // The row before now ends its line here: in the middle of a wrapped line, or as the
    // file's last line, which had no line end.
    Rec& before = At(at - 1);
    if (before.End() == RowEnd::Soft || before.End() == RowEnd::Missing) before.SetEnd(usual_);
  }
  InsertRecs(at, recs);
  return recs.size();
}

void TextStore::EraseRow(size_t i) {
  size_t b, k;
  Locate(i, b, k);
  Block& block = blocks_[b];
  const Rec gone = block[k];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(k));
  --rows_;
  // The last block stays even when empty; removing another one shifts the block numbers after it,
  // so the hint starts over.
  if (block.empty() && blocks_.size() > 1) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    hintBlock_ = hintFirst_ = 0;
  }
  // The last row of a wrapped line goes: the row before ends the line as it did.
  if (gone.End() != RowEnd::Soft && i > 0 && At(i - 1).End() == RowEnd::Soft)
    At(i - 1).SetEnd(gone.End());
  DropOwn(gone);
}

}  // namespace wx
