/*
 * Serves a file's bytes through one 256 KB block and writes new files through an 8 KB buffer.
 * Reads take what they can from the block in memory; a position outside it makes Fill load a new
 * block that starts exactly there, so a jump costs one pread and no seek. The size is taken once,
 * at opening, and bounds later reads. On the writing side Create must come first and Close last,
 * since a writer destroyed while still open deletes its file.
 */
#include "openpgp/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/open_file.h"
#include "support/run_time_error.h"

namespace wx {

namespace {
// Reads of 256 KB: a ring of 1,000 keys (1.5 MB) is read in six calls.
constexpr size_t BlockSize = 262144;
constexpr size_t WriteBufferSize = 8192;
}  // namespace

ByteReader::~ByteReader() {
  Close();
}

bool ByteReader::Open(const std::string& name) {
  Close();
  // A FIFO or a device in the keyring's place is refused without blocking.
  int fd = OpenRegularFile(name);
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    openError_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  name_ = name;
  size_ = static_cast<uint64_t>(st.st_size);
  pos_ = 0;
  blockLen_ = 0;
  block_.resize(BlockSize);
  return true;
}

void ByteReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // With no bytes in the block its range tests fail for every position, so the next file's first
  // read cannot return bytes of this one.
  blockLen_ = 0;
}

bool ByteReader::Fill(uint64_t pos) {
  if (pos >= size_) return false;
  for (;;) {
    ssize_t n = ::pread(fd_, block_.data(), BlockSize, static_cast<off_t>(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseFileError(errno, "Reading " + name_);
    // The block is recorded only after a pread without error; zero bytes, as when the file has
    // shrunk since it was opened, count as the end.
    blockStart_ = pos;
    blockLen_ = static_cast<size_t>(n);
    return n > 0;
  }
}

size_t ByteReader::ReadSome(void* out, size_t count) {
  auto* dst = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    if (pos_ < blockStart_ || pos_ >= blockStart_ + blockLen_) {
      if (!Fill(pos_)) break;
    }
    size_t offset = static_cast<size_t>(pos_ - blockStart_);
    size_t piece = std::min(count - done, blockLen_ - offset);
    std::memcpy(dst + done, block_.data() + offset, piece);
    done += piece;
    pos_ += piece;
  }
  return done;
}

std::span<const uint8_t> ByteReader::View(uint64_t pos, size_t count) {
  if (pos >= size_) return {};
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos));
  if (pos < blockStart_ || pos + count > blockStart_ + blockLen_) {
    if (count > block_.size() || !Fill(pos)) return {};
  }
  const auto offset = static_cast<size_t>(pos - blockStart_);
  // pread may give fewer bytes than asked, so the view is cut to what the block holds from offset
  // on.
  const size_t have = std::min(count, blockLen_ - offset);
  pos_ = pos + have;
  return {block_.data() + offset, have};
}

void ByteReader::Read(void* out, size_t count) {
  if (ReadSome(out, count) != count)
    RaiseRunTimeError(error::DiskRead, "Reading " + name_ + ": the file ends too early");
}

uint8_t ByteReader::ReadByteSlow() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

ByteWriter::~ByteWriter() {
  // An abandoned writer (an error unwinding: a full disk, a keyring cut short) closes
  // without reporting again, and takes away the part it wrote: no half extract stays.
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(name_.c_str());
  }
}

void ByteWriter::Create(const std::string& name, mode_t mode) {
  const int fd = CreateFreshFile(name, mode);
  if (fd < 0) RaiseFileError(errno, "Creating " + name);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  name_ = name;
  buffer_.clear();
  buffer_.reserve(WriteBufferSize);
}

void ByteWriter::Write(const void* data, size_t count) {
  const auto* src = static_cast<const uint8_t*>(data);
  if (buffer_.size() + count > WriteBufferSize) Flush();
  // Waiting bytes have gone out by now, so assign drops nothing: with 100 bytes waiting, 9,000 new
  // ones make two flushes, in order.
  if (count >= WriteBufferSize) {
    buffer_.assign(src, src + count);
    Flush();
    return;
  }
  buffer_.insert(buffer_.end(), src, src + count);
}

void ByteWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is reported as a full disk, since trying again could loop
    // forever.
    if (n <= 0) RaiseFileError(n < 0 ? errno : ENOSPC, "Writing " + name_);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void ByteWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  // fd_ is cleared after Flush, so that an error there leaves the destructor to remove the file,
  // and before close, so that the descriptor is not closed twice.
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(name_.c_str());
    RaiseFileError(err, "Closing " + name_);
  }
}

}  // namespace wx
