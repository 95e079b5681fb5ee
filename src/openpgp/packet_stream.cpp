/*
 * Reads a file's packets one at a time through a block buffer that Have fills from pos_ on. Next
 * gets the header bytes from Have, lets StepPacket judge them against what is left of the file,
 * and loads the body just for the types the caller wants; for the others it merely moves pos_.
 * Open must succeed first, and an error stops Next until the file is opened again.
 */
#include "openpgp/packet_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/open_file.h"

namespace wx {

PacketStream::~PacketStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool PacketStream::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = OpenRegularFile(path);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    // close may change errno, and the caller is to see why fstat failed.
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    errno = err;
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  pos_ = blockStart_ = 0;
  blockLen_ = 0;
  error_.clear();
  errorOffset_ = 0;
  return true;
}

size_t PacketStream::Have(size_t count) {
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - pos_));
  if (pos_ >= blockStart_ && pos_ + count <= blockStart_ + blockLen_) return count;
  // The bytes of the block from pos_ on move to its front; the rest is read after them.
  size_t kept = 0;
  if (pos_ >= blockStart_ && pos_ < blockStart_ + blockLen_) {
    kept = static_cast<size_t>(blockStart_ + blockLen_ - pos_);
    std::memmove(block_.data(), block_.data() + (pos_ - blockStart_), kept);
  }
  if (block_.size() < count) block_.resize(count);
  blockStart_ = pos_;
  blockLen_ = kept;
  while (blockLen_ < count) {
    // Asks for as much as the block has room for, not just count, so that the packets after this
    // one are often in memory already.
    ssize_t n = ::pread(fd_, block_.data() + blockLen_, block_.size() - blockLen_,
                        static_cast<off_t>(blockStart_ + blockLen_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      size_ = blockStart_ + blockLen_;  // the file ends here now
      break;
    }
    blockLen_ += static_cast<size_t>(n);
  }
  return std::min(count, blockLen_);
}

bool PacketStream::Next(Packet& p, uint64_t bodies) {
  if (fd_ < 0 || !error_.empty() || pos_ >= size_) return false;
  // Six bytes hold the longest header: the CTB, 255 and a four-byte length.
  size_t head = Have(6);
  if (head == 0) return false;
  const char* at = block_.data() + (pos_ - blockStart_);
  const PacketStep step = StepPacket(std::string_view(at, head), size_ - pos_);
  if (step.Error) {
    error_ = step.Error;
    errorOffset_ = pos_;
    return false;
  }
  p.Type = step.Type;
  p.Offset = static_cast<size_t>(pos_);
  p.Body = {};
  const uint64_t whole = step.Header + step.Length;
  if (step.Type < 64 && (bodies >> step.Type & 1)) {
    if (Have(static_cast<size_t>(whole)) < whole) {  // the file shrank under the read
      error_ = "ends inside a packet";
      errorOffset_ = pos_;
      return false;
    }
    // Have may have moved the bytes or reallocated the block, so the earlier pointer is stale.
    at = block_.data() + (pos_ - blockStart_);
    p.Body = std::string_view(at + step.Header, static_cast<size_t>(step.Length));
  }
  pos_ += whole;
  return true;
}

}  // namespace wx
