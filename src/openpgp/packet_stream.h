// The packets of a file in order, read in blocks: a keyring of 100,000 keys (120 MB) is
// checked and searched without being held whole. The packets and the error are those the
// walk over the same bytes in memory (packet_walk.h) gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "openpgp/packet_walk.h"

namespace wx {

class PacketStream {
 public:
  explicit PacketStream(size_t blockSize = 1 << 20) : block_(blockSize) {}
  ~PacketStream();
  PacketStream(const PacketStream&) = delete;
  PacketStream& operator=(const PacketStream&) = delete;

  // False (errno set) when the file cannot be opened or is not a regular file (a FIFO is
  // refused without blocking).
  bool Open(const std::string& path);

  // The next packet: its body is read only for the tags whose bits bodies has set (1 <<
  // tag), and stays valid until the next call; other packets come with an empty body.
  // False at the end of the file and at the first damage, which Error then names. A read
  // error ends the file where it happened; a file that shrinks ends where it ends.
  bool Next(Packet& p, uint64_t bodies);

  // The file's size (where it was found to end, once it shrank under the read).
  uint64_t Size() const { return size_; }
  // Empty when every packet read so far was whole.
  const std::string& Error() const { return error_; }
  uint64_t ErrorOffset() const { return errorOffset_; }

 private:
  // Makes the count bytes from pos_ on stand in the block (fewer only at the end).
  size_t Have(size_t count);

  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  std::vector<char> block_;
  uint64_t blockStart_ = 0;
  size_t blockLen_ = 0;
  std::string error_;
  uint64_t errorOffset_ = 0;
};

}  // namespace wx
