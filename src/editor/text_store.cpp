#include "editor/text_store.h"

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "support/open_file.h"

namespace wx {

namespace {

constexpr char CtrlZ = 26;
constexpr uint64_t MaxBuffer = uint64_t{1} << 40;  // what a row's offset can reach

// The first CR or LF in [p, end), or end.
const char* FindCrOrLf(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const unsigned ma = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf))));
    const unsigned mb = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf))));
    if ((ma | mb) != 0) return p + __builtin_ctz(ma | mb << 16);
    p += 32;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

// Reads the whole of fd into a buffer of its own; the file may grow while it is read.
bool ReadAll(int fd, std::unique_ptr<char[]>& buf, size_t& size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  // Not zeroed: every byte of it that is used is read into first.
  buf.reset(new char[capacity]);
  size = 0;
  for (;;) {
    if (size == capacity) {
      if (capacity >= MaxBuffer) {
        errno = EFBIG;
        return false;
      }
      std::unique_ptr<char[]> more(new char[capacity * 2]);
      std::memcpy(more.get(), buf.get(), size);
      buf = std::move(more);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, buf.get() + size, capacity - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    size += static_cast<size_t>(n);
  }
}

}  // namespace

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

size_t WrapCut(std::string_view line) {
  if (line.size() <= EditorLineWidth) return line.size();
  // The last blank in columns 2 to 79.
  const void* blank = ::memrchr(line.data() + 1, ' ', EditorLineWidth - 1);
  if (!blank) return EditorLineWidth;
  return static_cast<size_t>(static_cast<const char*>(blank) - line.data()) + 1;
}

void TextStore::Clear() {
  buf_.reset();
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

LoadedText TextStore::Load(const std::string& file) {
  Clear();
  LoadedText result;
  // Refuses what is not a regular file, without blocking on a FIFO or a device.
  const int fd = OpenRegularFile(file);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  const bool read = ReadAll(fd, buf_, size_);
  const int error = errno;
  ::close(fd);
  if (!read) {
    Clear();
    result.error = error;
    return result;
  }
  const char* text = buf_.get();
  size_t end = size_;
  while (end > 0 && text[end - 1] == CtrlZ) --end;
  tail_.assign(text + end, size_ - end);

  std::array<size_t, 5> ends{};
  std::array<size_t, 5> firstAt{};
  firstAt.fill(SIZE_MAX);
  Block* block = nullptr;
  auto add = [&](Rec r) {
    if (!block || block->size() == BlockRows) {
      blocks_.emplace_back();
      block = &blocks_.back();
      block->reserve(BlockRows);
    }
    block->push_back(r);
  };
  size_t line = 0;
  size_t lineNumber = 0;
  while (line < end) {
    const char* hit = FindCrOrLf(text + line, text + end);
    const size_t at = static_cast<size_t>(hit - text);
    RowEnd rowEnd = RowEnd::Missing;
    size_t next = end;
    if (at < end) {
      if (text[at] == '\n') {
        rowEnd = RowEnd::Lf;
        next = at + 1;
      } else if (at + 1 < end && text[at + 1] == '\n') {
        rowEnd = RowEnd::CrLf;
        next = at + 2;
      } else {
        rowEnd = RowEnd::Cr;
        next = at + 1;
      }
    }
    const auto kind = static_cast<size_t>(rowEnd);
    ++ends[kind];
    if (firstAt[kind] == SIZE_MAX) firstAt[kind] = lineNumber;
    ++lineNumber;
    std::string_view rest(text + line, at - line);
    size_t where = line;
    while (rest.size() > EditorLineWidth) {
      const size_t cut = WrapCut(rest);
      add(Rec::Make(where, cut, RowEnd::Soft, false));
      where += cut;
      rest.remove_prefix(cut);
    }
    add(Rec::Make(where, rest.size(), rowEnd, false));
    line = next;
  }
  for (const Block& b : blocks_) rows_ += b.size();
  // The usual line end: the most frequent, the first seen among equals.
  size_t best = 0;
  for (const RowEnd e : {RowEnd::CrLf, RowEnd::Lf, RowEnd::Cr}) {
    const auto k = static_cast<size_t>(e);
    if (ends[k] > best || (ends[k] == best && best > 0 &&
                           firstAt[k] < firstAt[static_cast<size_t>(usual_)])) {
      best = ends[k];
      usual_ = e;
    }
  }
  result.ok = true;
  return result;
}

std::string_view TextStore::Text(Rec r) const {
  if (r.Own()) return own_[r.Where()];
  return std::string_view(buf_.get() + r.Where(), r.Length());
}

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
  std::string().swap(own_[r.Where()]);
  freeOwn_.push_back(r.Where());
}

void TextStore::AppendOwnRows(std::vector<Rec>& out, std::string_view text, RowEnd end) {
  while (text.size() > EditorLineWidth) {
    const size_t cut = WrapCut(text);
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
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(second));
  }
}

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
