#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace wx {

namespace {
constexpr size_t kChunk = 1 << 16;
constexpr char kCtrlZ = 26;
}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool TextReader::Open(const std::string& path) {
  Close();
  error_ = 0;
  at_end_ = false;
  last_had_end_ = false;
  buf_.clear();
  pos_ = 0;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TextReader::Fill() {
  if (at_end_ || fd_ < 0) return false;
  buf_.erase(0, pos_);
  pos_ = 0;
  const size_t old = buf_.size();
  buf_.resize(old + kChunk);
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data() + old, kChunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) error_ = errno;
    buf_.resize(old);
    at_end_ = true;
    return false;
  }
  buf_.resize(old + static_cast<size_t>(n));
  // Nothing after a Ctrl-Z is text.
  if (size_t z = buf_.find(kCtrlZ, old); z != std::string::npos) {
    buf_.resize(z);
    at_end_ = true;
  }
  return true;
}

bool TextReader::ReadLine(std::string& line, size_t max_len) {
  line.clear();
  if (fd_ < 0) return false;
  bool any = false;
  size_t total = 0;  // bytes of the line as stored, before any cut
  char last = 0;
  bool ended = false;
  for (;;) {
    while (pos_ >= buf_.size() && Fill()) {
    }
    if (pos_ >= buf_.size()) break;
    const size_t lf = buf_.find('\n', pos_);
    const size_t end = lf == std::string::npos ? buf_.size() : lf;
    if (line.size() < max_len) line.append(buf_, pos_, std::min(end - pos_, max_len - line.size()));
    if (end > pos_) last = buf_[end - 1];
    total += end - pos_;
    any = true;
    if (lf != std::string::npos) {
      pos_ = lf + 1;
      ended = true;
      break;
    }
    pos_ = buf_.size();
  }
  if (!any) return false;
  last_had_end_ = ended;
  // The CR of a CR LF pair is no part of the line; it was only kept when nothing was cut.
  if (last == '\r' && total <= max_len) line.pop_back();
  return true;
}

TextWriter::~TextWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextWriter::Create(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  error_ = 0;
  buf_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0 || error_) return;
  buf_.append(text);
  if (buf_.size() >= kChunk) Flush();
}

void TextWriter::WriteLine(std::string_view line) {
  if (fd_ < 0 || error_) return;
  buf_.append(line);
  buf_.append("\r\n");
  if (buf_.size() >= kChunk) Flush();
}

void TextWriter::Flush() {
  size_t done = 0;
  while (done < buf_.size() && !error_) {
    const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
    } else if (n == 0) {
      error_ = ENOSPC;
    } else {
      done += static_cast<size_t>(n);
    }
  }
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
