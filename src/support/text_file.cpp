#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/late_close.h"
#include "support/open_file.h"

namespace wx {

namespace {
constexpr size_t Chunk = 1 << 18;
constexpr char CtrlZ = 26;
constexpr std::string_view Lf = "\n";
constexpr std::string_view Cr = "\r";
constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();
// A file written for a sync goes to the disk in steps of this size as it is written.
constexpr size_t WritebackStep = 1 << 20;

#if defined(__x86_64__) && defined(__GNUC__)
bool ProcessorHasAvx2() {
  __builtin_cpu_init();  // this may run before the library's own constructors
  return __builtin_cpu_supports("avx2") != 0;
}
std::atomic<bool> wide_scan{ProcessorHasAvx2()};
#endif

bool IsLineEndByte(char c) {
  return c == '\r' || c == '\n';
}

// Where the run of whole lines from the line start a in text[0, n) ends: the first
// position that begins a line starting with a byte of stopStarts, or holds a line end
// byte that is not part of a line end as line_end (with line_end empty, any line end
// goes), or n when there is none. Find looks at [from, limit) only, and gives limit
// when that part holds no such position.
class RunScan {
 public:
  RunScan(const char* text, size_t n, std::string_view lineEnd, std::string_view stopStarts)
      : text_(text), n_(n), lineEnd_(lineEnd) {
    for (const char c : stopStarts) stops_[static_cast<unsigned char>(c)] = true;
#if defined(__SSE2__)
    if (stopStarts.size() <= FewStops) {
      fewStops_ = static_cast<int>(stopStarts.size());
      for (size_t j = 0; j < FewStops && fewStops_ > 0; ++j)
        stopVec_[j] = _mm_set1_epi8(stopStarts[j % stopStarts.size()]);
    } else {
      manyStops_ = true;
    }
#endif
  }

  size_t Find(size_t a, size_t from, size_t limit) const {
    size_t i = from;
    if (i == a) {
      if (a >= limit || StopsAt(a, a)) return a;
      ++i;
    }
    // 64 bytes at a time: the CR and LF of the block as bit masks, whose neighbours
    // tell the line ends that are wrong and the line starts, of which only a few (one
    // per line) need a look at their first byte.
    const size_t hit = Blocks(i, limit);
    if (hit != None) return hit;
    for (; i < limit; ++i)
      if (StopsAt(a, i)) return i;
    return limit;
  }

 private:
  static constexpr size_t None = static_cast<size_t>(-1);

  // The whole blocks of 64 from i on that lie before limit (and leave a byte after them
  // to look at): the first position in them that ends the run, or None with i moved
  // past them.
  size_t Blocks(size_t& i, size_t limit) const {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide_scan.load(std::memory_order_relaxed)) return BlocksAvx2(i, limit);
#endif
    for (; i + 65 <= n_ && i + 64 <= limit; i += 64) {
      uint64_t cr, lf, first;
      Masks(text_ + i, cr, lf, first);
      if (const uint64_t hits = Hits(i, cr, lf, first))
        return i + static_cast<size_t>(__builtin_ctzll(hits));
    }
    return None;
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // The same 32 bytes at a time, where the processor can.
  __attribute__((target("avx2"))) size_t BlocksAvx2(size_t& i, size_t limit) const {
    const __m256i vcr = _mm256_set1_epi8('\r');
    const __m256i vlf = _mm256_set1_epi8('\n');
    const __m256i s[FewStops] = {
        _mm256_broadcastsi128_si256(stopVec_[0]), _mm256_broadcastsi128_si256(stopVec_[1]),
        _mm256_broadcastsi128_si256(stopVec_[2]), _mm256_broadcastsi128_si256(stopVec_[3])};
    for (; i + 65 <= n_ && i + 64 <= limit; i += 64) {
      const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text_ + i));
      const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text_ + i + 32));
      const uint64_t cr = Bits(_mm256_cmpeq_epi8(lo, vcr), _mm256_cmpeq_epi8(hi, vcr));
      const uint64_t lf = Bits(_mm256_cmpeq_epi8(lo, vlf), _mm256_cmpeq_epi8(hi, vlf));
      const uint64_t first = fewStops_ > 0 ? Bits(Stops(lo, s), Stops(hi, s)) : 0;
      if (const uint64_t hits = Hits(i, cr, lf, first))
        return i + static_cast<size_t>(__builtin_ctzll(hits));
    }
    return None;
  }
  __attribute__((target("avx2"))) static uint64_t Bits(__m256i lo, __m256i hi) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
  }
  __attribute__((target("avx2"))) static __m256i Stops(__m256i v, const __m256i* s) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, s[0]), _mm256_cmpeq_epi8(v, s[1])),
                           _mm256_or_si256(_mm256_cmpeq_epi8(v, s[2]), _mm256_cmpeq_epi8(v, s[3])));
  }
#endif

  // The positions of the block of 64 at i that end the run, from its masks.
  uint64_t Hits(size_t i, uint64_t cr, uint64_t lf, uint64_t first) const {
    const uint64_t prevCr = (cr << 1) | (text_[i - 1] == '\r');
    const uint64_t prevLf = (lf << 1) | (text_[i - 1] == '\n');
    const uint64_t starts = prevCr | prevLf;
    uint64_t hits = first & starts;
    if (lineEnd_.size() == 2) {
      const uint64_t nextLf = (lf >> 1) | (static_cast<uint64_t>(text_[i + 64] == '\n') << 63);
      hits |= (lf & ~prevCr) | (cr & ~nextLf);
    } else if (lineEnd_.size() == 1) {
      hits |= lineEnd_[0] == '\n' ? cr : lf;
    }
    if (manyStops_) {
      for (uint64_t rest = starts; rest != 0; rest &= rest - 1) {
        const int k = __builtin_ctzll(rest);
        if (stops_[static_cast<unsigned char>(text_[i + static_cast<size_t>(k)])])
          hits |= uint64_t{1} << k;
      }
    }
    return hits;
  }

  // The CR, the LF and (for a few stop bytes) the stop bytes of p[0, 64) as bit masks.
  void Masks(const char* p, uint64_t& cr, uint64_t& lf, uint64_t& first) const {
#if defined(__SSE2__)
    // Written out for the four blocks of 16: a loop over them is not unrolled at -O2,
    // and its shifts by a variable count then cost more than the compares.
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i vcr = _mm_set1_epi8('\r');
    const __m128i vlf = _mm_set1_epi8('\n');
    cr = Bits(_mm_cmpeq_epi8(v0, vcr), _mm_cmpeq_epi8(v1, vcr), _mm_cmpeq_epi8(v2, vcr),
              _mm_cmpeq_epi8(v3, vcr));
    lf = Bits(_mm_cmpeq_epi8(v0, vlf), _mm_cmpeq_epi8(v1, vlf), _mm_cmpeq_epi8(v2, vlf),
              _mm_cmpeq_epi8(v3, vlf));
    first = fewStops_ > 0 ? Bits(Stops(v0), Stops(v1), Stops(v2), Stops(v3)) : 0;
#else
    cr = lf = first = 0;
    for (int k = 0; k < 64; ++k) {
      cr |= static_cast<uint64_t>(p[k] == '\r') << k;
      lf |= static_cast<uint64_t>(p[k] == '\n') << k;
      first |= static_cast<uint64_t>(stops_[static_cast<unsigned char>(p[k])]) << k;
    }
#endif
  }

#if defined(__SSE2__)
  static uint64_t Bits(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    auto bits = [](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(m)));
    };
    return bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48;
  }
  // The bytes of v that are stop bytes (always four compares: fewer are repeated).
  __m128i Stops(__m128i v) const {
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, stopVec_[0]), _mm_cmpeq_epi8(v, stopVec_[1])),
        _mm_or_si128(_mm_cmpeq_epi8(v, stopVec_[2]), _mm_cmpeq_epi8(v, stopVec_[3])));
  }
#endif

  bool StopsAt(size_t a, size_t i) const {
    const char c = text_[i];
    const bool lineStart = i == a || IsLineEndByte(text_[i - 1]);
    if (lineStart && stops_[static_cast<unsigned char>(c)]) return true;
    if (lineEnd_.empty() || !IsLineEndByte(c)) return false;
    if (lineEnd_.size() == 2) {
      if (c == '\n') return i == a || text_[i - 1] != '\r';
      return i + 1 >= n_ || text_[i + 1] != '\n';
    }
    return c != lineEnd_[0];
  }

  const char* text_;
  size_t n_;
  std::string_view lineEnd_;
  bool stops_[256] = {};
  // Up to FewStops stop bytes are compared 16 at a time; more are looked up line by line.
  static constexpr size_t FewStops = 4;
#if defined(__SSE2__)
  __m128i stopVec_[FewStops] = {};
#endif
  int fewStops_ = 0;
  bool manyStops_ = false;
};

// The first CR or LF in [p, end), or end. Lines are short: a scan of 16 bytes at a time
// beats two library searches per line.
const char* FindCrOrLf(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}
}  // namespace

void UseWideLineScan(bool on) {
#if defined(__x86_64__) && defined(__GNUC__)
  wide_scan = on && ProcessorHasAvx2();
#else
  (void)on;
#endif
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool TextReader::Open(const std::string& path) {
  Close();
  error_ = 0;
  atEnd_ = false;
  lastHadEnd_ = false;
  lastEnd_ = {};
  lineEnd_ = CrLf;
  runOut_ = nullptr;
  runStart_ = NoRun;
  pos_ = end_ = 0;
  bufOffset_ = 0;
  lineOffset_ = 0;
  fd_ = OpenRegularFile(path);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  // A small file needs no large buffer; a large one is read a chunk at a time.
  struct stat st {};
  const size_t size = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : Chunk;
  const size_t want = std::clamp<size_t>(size + 1, 4096, Chunk);
  if (buf_.size() < want) buf_.resize(want);
  // The first line end tells how the file ends its lines; the text read stays buffered.
  const size_t at = FindLineEnd(0);
  if (at < end_) {
    if (buf_[at] == '\n')
      lineEnd_ = Lf;
    else if (at + 1 < end_ && buf_[at + 1] == '\n')
      lineEnd_ = CrLf;
    else
      lineEnd_ = Cr;
  }
  return !Failed();
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  bufOffset_ = 0;
}

void TextReader::CloseLater() {
  late_close::Hold(fd_);
  fd_ = -1;
  Close();
}

bool TextReader::CopyRun(TextWriter* out, std::string_view stopStarts) {
  if (error_ || fd_ < 0) {
    runFrom_ = Never;
    return false;
  }
  const std::string_view lineEnd = out ? out->LineEnd() : std::string_view();
  bool moved = false;
  for (;;) {
    // A CR is judged with the byte after it, so one byte stays unread until the end.
    while (!atEnd_ && end_ - pos_ < 2) Fill();
    if (pos_ >= end_) break;
    const char* text = buf_.data();
    const size_t a = pos_;
    const size_t limit = atEnd_ ? end_ : end_ - 1;
    const RunScan scan(text, end_, lineEnd, stopStarts);
    const size_t at = scan.Find(a, a, limit);
    const bool hit = at < limit;
    // The run ends at the start of the line that holds at. At the end of the buffer that
    // is the last line read whole; a last line without its line end is not part of a
    // copy (it is written with one), but may be skipped.
    size_t upto = at;
    const bool atLineStart =
        hit && !IsLineEndByte(text[at]) && (at == a || IsLineEndByte(text[at - 1]));
    if (!atLineStart && (out || hit || !atEnd_)) {
      auto back = [&] {
        while (upto > a && !IsLineEndByte(text[upto - 1])) --upto;
      };
      back();
      // An LF that is not a line end of its own ends the line its CR ends.
      if (upto > a && upto < end_ && text[upto - 1] == '\r' && text[upto] == '\n') {
        --upto;
        back();
      }
    }
    if (upto > a) {
      if (out) {
        FlushRun();
        out->Write(std::string_view(text + a, upto - a));
        lastEnd_ = lineEnd;
      }
      lastHadEnd_ = true;
      pos_ = upto;
      moved = true;
    }
    if (hit) {
      runFrom_ = bufOffset_ + at + 1;
      return moved;
    }
    if (atEnd_) break;
    // No whole line is left in the buffer: read on (a line longer than it grows it).
    Fill();
  }
  runFrom_ = Never;
  return moved;
}

void TextReader::FlushRun() {
  if (runOut_ && runStart_ != NoRun)
    runOut_->Write(std::string_view(buf_.data() + runStart_, runEnd_ - runStart_));
  runStart_ = NoRun;
}

bool TextReader::Fill() {
  if (atEnd_ || fd_ < 0) return false;
  FlushRun();  // the buffer is about to move
  // Keep the unfinished line at the front; a line longer than the buffer grows it.
  if (pos_ > 0) {
    bufOffset_ += pos_;
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (buf_.size() - end_ < std::min(Chunk, buf_.size()) / 2) buf_.resize(buf_.size() * 2);
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) error_ = errno;
    atEnd_ = true;
    // Ctrl-Z bytes at the very end are the DOS end-of-file mark, not text.
    while (end_ > pos_ && buf_[end_ - 1] == CtrlZ) --end_;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

size_t TextReader::FindLineEnd(size_t from) {
  for (;;) {
    const char* base = buf_.data();
    const char* hit = FindCrOrLf(base + from, base + end_);
    const size_t at = static_cast<size_t>(hit - base);
    // A CR as the last byte read: whether an LF follows is not known yet.
    if (at < end_ && (base[at] == '\n' || at + 1 < end_ || atEnd_)) return at;
    // Once more after the end is seen: a CR as the last byte then ends the line.
    const size_t shift = pos_;
    const bool wasAtEnd = atEnd_;
    const size_t searched = at < end_ ? at : end_;
    Fill();
    from = std::min(searched - shift, end_);
    if (wasAtEnd) return end_;
  }
}

bool TextReader::ReadLine(std::string_view& line) {
  if (fd_ < 0) return false;
  const size_t at = FindLineEnd(pos_);
  const char* base = buf_.data();
  if (at >= end_) {
    if (pos_ >= end_) return false;
    lineOffset_ = bufOffset_ + pos_;
    line = std::string_view(base + pos_, end_ - pos_);
    pos_ = end_;
    lastHadEnd_ = false;
    lastEnd_ = {};
    return true;
  }
  lineOffset_ = bufOffset_ + pos_;
  line = std::string_view(base + pos_, at - pos_);
  pos_ = at + 1;
  if (base[at] == '\n') {
    lastEnd_ = Lf;
  } else if (pos_ < end_ && base[pos_] == '\n') {
    ++pos_;
    lastEnd_ = CrLf;
  } else {
    lastEnd_ = Cr;
  }
  lastHadEnd_ = true;
  return true;
}

bool TextReader::SeekTo(uint64_t offset) {
  if (fd_ < 0 || error_) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = errno;
    return false;
  }
  runStart_ = NoRun;
  atEnd_ = false;
  pos_ = end_ = 0;
  bufOffset_ = offset;
  lastEnd_ = {};
  return true;
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = static_cast<uint64_t>(st.st_size);
  stamp.ModifiedS = st.st_mtim.tv_sec;
  stamp.ModifiedNs = st.st_mtim.tv_nsec;
  stamp.ChangedS = st.st_ctim.tv_sec;
  stamp.ChangedNs = st.st_ctim.tv_nsec;
  stamp.Valid = true;
  return stamp;
}

}  // namespace

FileStamp DescriptorStamp(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return StampOf(st);
}

FileStamp PathStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return StampOf(st);
}

FileStamp TextReader::Stamp() const {
  return DescriptorStamp(fd_);
}

bool TextReader::Unchanged(const FileStamp& stamp) const {
  return stamp.Valid && Stamp() == stamp;
}

bool TextReader::ReadLine(std::string& line, size_t maxLen) {
  std::string_view view;
  if (!ReadLine(view)) {
    line.clear();
    return false;
  }
  line.assign(view.substr(0, maxLen));
  return true;
}

TextWriter::~TextWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextWriter::Create(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  error_ = 0;
  earlyWriteback_ = false;
  written_ = handed_ = 0;
  buf_.clear();
  buf_.reserve(Chunk + Chunk / 4);
  fd_ = CreateFreshFile(path);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0 || error_) return;
  if (buf_.size() + text.size() < Chunk) {
    buf_.append(text);
    return;
  }
  // The buffer and as much of text as ends at a whole step of the file go out in one
  // call; only the rest of text is copied into the buffer.
  const uint64_t total = written_ + buf_.size() + text.size();
  uint64_t end = total / Chunk * Chunk;
  if (end <= written_ + buf_.size()) end = total;
  const size_t take = static_cast<size_t>(end - written_ - buf_.size());
  WriteOut(buf_, text.substr(0, take));
  buf_.assign(text.substr(take));
}

void TextWriter::WriteLine(std::string_view line) {
  if (fd_ < 0 || error_) return;
  if (buf_.size() + line.size() + lineEnd_.size() >= Chunk) {
    Write(line);
    Write(lineEnd_);
    return;
  }
  buf_.append(line);
  buf_.append(lineEnd_);
}

void TextWriter::WriteOut(std::string_view first, std::string_view second) {
  iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                    {const_cast<char*>(second.data()), second.size()}};
  size_t left = first.size() + second.size();
  int at = 0;
  while (left > 0 && !error_) {
    while (parts[at].iov_len == 0) ++at;
    const ssize_t n = ::writev(fd_, parts + at, 2 - at);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (n == 0) {
      error_ = ENOSPC;
      continue;
    }
    size_t done = static_cast<size_t>(n);
    left -= done;
    Wrote(done);
    for (int k = at; k < 2 && done > 0; ++k) {
      const size_t used = std::min(done, parts[k].iov_len);
      parts[k].iov_base = static_cast<char*>(parts[k].iov_base) + used;
      parts[k].iov_len -= used;
      done -= used;
    }
  }
}

void TextWriter::Wrote(size_t size) {
  written_ += size;
  if (!earlyWriteback_ || written_ - handed_ < WritebackStep) return;
  // Only a start: whether the data reached the disk is for the sync at the end to tell.
  (void)::sync_file_range(fd_, static_cast<off_t>(handed_), static_cast<off_t>(written_ - handed_),
                          SYNC_FILE_RANGE_WRITE);
  handed_ = written_;
}

void TextWriter::Flush() {
  WriteOut(buf_, {});
  buf_.clear();
}

bool TextWriter::Close(bool sync) {
  if (fd_ < 0) return error_ == 0;
  if (!error_) Flush();
  if (!error_ && sync && ::fdatasync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && !error_) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

}  // namespace wx
