// Raw byte files for the keyring code: a reader that seeks freely and keeps one block in
// memory (the reader jumps over most of a keyring), and a buffered writer for the key
// extracts. Short reads and failed writes are fatal run-time errors.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wx {

class ByteReader {
 public:
  ByteReader() = default;
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // False when the file cannot be opened or is not a regular file; nothing is raised.
  bool Open(const std::string& name);
  // The errno of the last failed Open.
  int OpenError() const { return openError_; }
  void Close();

  uint64_t Size() const { return size_; }
  uint64_t Position() const { return pos_; }
  // Positions past the end are allowed; the next read there fails.
  void Seek(uint64_t pos) { pos_ = pos; }
  void Skip(uint64_t count) { pos_ += count; }
  bool AtEnd() const { return pos_ >= size_; }

  // Reads exactly count bytes or raises the disk read error.
  void Read(void* out, size_t count);
  uint8_t ReadByte() {
    if (pos_ >= blockStart_ && pos_ < blockStart_ + blockLen_) return block_[pos_++ - blockStart_];
    return ReadByteSlow();
  }
  // Reads up to count bytes, fewer only at the end of the file; returns how many.
  size_t ReadSome(void* out, size_t count);
  // The bytes from pos on, up to count of them, where they stand in the reader's block
  // (no copy), and the position after them; valid until the next read. Fewer at the end
  // of the file, and none (the caller reads them with ReadSome) for more than a block.
  std::span<const uint8_t> View(uint64_t pos, size_t count);

 private:
  bool Fill(uint64_t pos);
  uint8_t ReadByteSlow();

  int fd_ = -1;
  int openError_ = 0;
  std::string name_;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  std::vector<uint8_t> block_;
  uint64_t blockStart_ = 0;
  size_t blockLen_ = 0;
};

class ByteWriter {
 public:
  ByteWriter() = default;
  ~ByteWriter();
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // Creates the file anew (see CreateFreshFile): a stale file or link of that name is
  // removed, never written through. Failure is a fatal file error.
  void Create(const std::string& name, mode_t mode = 0644);
  void Write(const void* data, size_t count);
  void WriteByte(uint8_t b) { Write(&b, 1); }
  void Write(const std::string& s) { Write(s.data(), s.size()); }
  // Flushes and closes; a failure there is as fatal as a failed write. A file not
  // closed whole (an error on the way) is removed.
  void Close();

 private:
  void Flush();

  int fd_ = -1;
  std::string name_;
  std::vector<uint8_t> buffer_;
};

}  // namespace wx
