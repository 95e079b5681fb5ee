#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/open_file.h"

namespace wx {

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr char kCtrlZ = 26;
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";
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
  line_end_ = kCrLf;
  pos_ = end_ = 0;
  lf_known_ = false;
  fd_ = OpenRegularFile(path);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  if (buf_.size() < kChunk) buf_.resize(kChunk);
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

bool TextReader::Fill() {
  if (at_end_ || fd_ < 0) return false;
  // Keep the unfinished line at the front; a line longer than the buffer grows it.
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    if (lf_known_) next_lf_ -= pos_;
    pos_ = 0;
  }
  if (buf_.size() - end_ < kChunk / 2) buf_.resize(buf_.size() * 2);
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) error_ = errno;
    at_end_ = true;
    // Ctrl-Z bytes at the very end are the DOS end-of-file mark, not text.
    while (end_ > pos_ && buf_[end_ - 1] == kCtrlZ) --end_;
    if (lf_known_ && next_lf_ > end_) next_lf_ = end_;
    return false;
  }
  // No LF was found up to the old end: the new text may hold one.
  if (lf_known_ && next_lf_ == end_) lf_known_ = false;
  end_ += static_cast<size_t>(n);
  return true;
}

size_t TextReader::FindLineEnd(size_t from) {
  for (;;) {
    const char* base = buf_.data();
    if (!lf_known_ || next_lf_ < from) {
      const void* lf = std::memchr(base + from, '\n', end_ - from);
      next_lf_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : end_;
      lf_known_ = true;
    }
    // A CR can only come before the next LF.
    if (const void* cr = std::memchr(base + from, '\r', next_lf_ - from)) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - base);
      if (at + 1 < end_ || at_end_) return at;
      // A CR as the last byte read: whether an LF follows is not known yet.
    } else if (next_lf_ < end_) {
      return next_lf_;
    }
    // Once more after the end is seen: a CR as the last byte then ends the line.
    const size_t shift = pos_;
    const bool was_at_end = at_end_;
    Fill();
    from -= shift;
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
    return true;
  }
  line = std::string_view(base + pos_, at - pos_);
  pos_ = at + 1;
  if (base[at] == '\r' && pos_ < end_ && base[pos_] == '\n') ++pos_;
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
  if (text.size() >= kChunk) {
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
  if (line.size() >= kChunk) {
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
