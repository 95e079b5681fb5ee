#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/open_file.h"

namespace wx {

namespace {
constexpr size_t kChunk = 1 << 18;
constexpr char kCtrlZ = 26;
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";
// Writes at least this long skip the write buffer.
constexpr size_t kDirectWrite = 1 << 16;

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

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool TextReader::Open(const std::string& path) {
  Close();
  error_ = 0;
  at_end_ = false;
  last_had_end_ = false;
  last_end_ = {};
  line_end_ = kCrLf;
  run_out_ = nullptr;
  run_start_ = kNoRun;
  pos_ = end_ = 0;
  fd_ = OpenRegularFile(path);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  // A small file needs no large buffer; a large one is read a chunk at a time.
  struct stat st {};
  const size_t size = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : kChunk;
  const size_t want = std::clamp<size_t>(size + 1, 4096, kChunk);
  if (buf_.size() < want) buf_.resize(want);
  // The first line end tells how the file ends its lines; the text read stays buffered.
  const size_t at = FindLineEnd(0);
  if (at < end_) {
    if (buf_[at] == '\n')
      line_end_ = kLf;
    else if (at + 1 < end_ && buf_[at + 1] == '\n')
      line_end_ = kCrLf;
    else
      line_end_ = kCr;
  }
  return !Failed();
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TextReader::FlushRun() {
  if (run_out_ && run_start_ != kNoRun)
    run_out_->Write(std::string_view(buf_.data() + run_start_, run_end_ - run_start_));
  run_start_ = kNoRun;
}

bool TextReader::Fill() {
  if (at_end_ || fd_ < 0) return false;
  FlushRun();  // the buffer is about to move
  // Keep the unfinished line at the front; a line longer than the buffer grows it.
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (buf_.size() - end_ < std::min(kChunk, buf_.size()) / 2) buf_.resize(buf_.size() * 2);
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) error_ = errno;
    at_end_ = true;
    // Ctrl-Z bytes at the very end are the DOS end-of-file mark, not text.
    while (end_ > pos_ && buf_[end_ - 1] == kCtrlZ) --end_;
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
    if (at < end_ && (base[at] == '\n' || at + 1 < end_ || at_end_)) return at;
    // Once more after the end is seen: a CR as the last byte then ends the line.
    const size_t shift = pos_;
    const bool was_at_end = at_end_;
    const size_t searched = at < end_ ? at : end_;
    Fill();
    from = std::min(searched - shift, end_);
    if (was_at_end) return end_;
  }
}

bool TextReader::ReadLine(std::string_view& line) {
  if (fd_ < 0) return false;
  const size_t at = FindLineEnd(pos_);
  const char* base = buf_.data();
  if (at >= end_) {
    if (pos_ >= end_) return false;
    line = std::string_view(base + pos_, end_ - pos_);
    pos_ = end_;
    last_had_end_ = false;
    last_end_ = {};
    return true;
  }
  line = std::string_view(base + pos_, at - pos_);
  pos_ = at + 1;
  if (base[at] == '\n') {
    last_end_ = kLf;
  } else if (pos_ < end_ && base[pos_] == '\n') {
    ++pos_;
    last_end_ = kCrLf;
  } else {
    last_end_ = kCr;
  }
  last_had_end_ = true;
  return true;
}

bool TextReader::ReadLine(std::string& line, size_t max_len) {
  std::string_view view;
  if (!ReadLine(view)) {
    line.clear();
    return false;
  }
  line.assign(view.substr(0, max_len));
  return true;
}

TextWriter::~TextWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextWriter::Create(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  error_ = 0;
  buf_.clear();
  buf_.reserve(kChunk + kChunk / 4);
  fd_ = CreateFreshFile(path);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0 || error_) return;
  if (text.size() >= kDirectWrite) {
    // A long text goes out as it is, without a copy through the buffer.
    Flush();
    WriteOut(text.data(), text.size());
    return;
  }
  buf_.append(text);
  if (buf_.size() >= kChunk) Flush();
}

void TextWriter::WriteLine(std::string_view line) {
  if (fd_ < 0 || error_) return;
  if (line.size() >= kDirectWrite) {
    Write(line);
    Write(line_end_);
    return;
  }
  buf_.append(line);
  buf_.append(line_end_);
  if (buf_.size() >= kChunk) Flush();
}

void TextWriter::WriteOut(const char* data, size_t size) {
  size_t done = 0;
  while (done < size && !error_) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
    } else if (n == 0) {
      error_ = ENOSPC;
    } else {
      done += static_cast<size_t>(n);
    }
  }
}

void TextWriter::Flush() {
  WriteOut(buf_.data(), buf_.size());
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
