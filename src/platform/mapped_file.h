// A regular file's bytes mapped into memory, read-only and private. Another program may
// truncate the file while it is mapped: its pages past the new end then have nothing
// behind them, and reading one would end the run with SIGBUS. Instead such a page, and
// every page after it, reads as zeros from then on and the mapping counts as damaged;
// any other SIGBUS goes on to the handler that was there before.
#pragma once

#include <cstddef>

namespace wx {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Unmap(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the first size bytes of fd (size > 0); false with errno set when the file
  // cannot be mapped (a file system without mappings, too many files mapped at once).
  bool Map(int fd, size_t size);
  void Unmap();
  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Whether a page of it was found gone since it was mapped.
  bool Damaged() const;
  // Gives the pages wholly within [from, to) back: they stay in the page cache, and
  // come back as they are when they are read again. Returns where the pages given back
  // end (to, down to a page's start), for the next call's from.
  size_t Release(size_t from, size_t to) const;

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  int slot_ = -1;
};

}  // namespace wx
