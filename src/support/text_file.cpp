#include "support/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wx {

namespace {
constexpr size_t kChunk = 1 << 18;
constexpr char kCtrlZ = 26;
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
  pos_ = end_ = 0;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  if (buf_.size() < kChunk) buf_.resize(kChunk);
  return true;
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
    return false;
  }
  const size_t old = end_;
  end_ += static_cast<size_t>(n);
  // Nothing after a Ctrl-Z is text.
  if (const void* z = std::memchr(buf_.data() + old, kCtrlZ, end_ - old)) {
    end_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.data());
    at_end_ = true;
  }
  return true;
}

bool TextReader::ReadLine(std::string_view& line) {
  if (fd_ < 0) return false;
  size_t searched = pos_;
  for (;;) {
    const char* base = buf_.data();
    if (const void* lf = std::memchr(base + searched, '\n', end_ - searched)) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - base);
      line = std::string_view(base + pos_, at - pos_);
      pos_ = at + 1;
      last_had_end_ = true;
      break;
    }
    searched = end_ - pos_;  // offsets move to the front in Fill
    if (!Fill()) {
      if (pos_ >= end_) return false;
      line = std::string_view(buf_.data() + pos_, end_ - pos_);
      pos_ = end_;
      last_had_end_ = false;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
