#include "support/line_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "support/open_file.h"

namespace wx {

namespace {

constexpr char CtrlZ = 0x1A;

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool SameIgnoringCase(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (Upper(text[i]) != Upper(word[i])) return false;
  return true;
}

// Reads up to len bytes at offset; the count read, or -1 with errno set.
ssize_t ReadAt(int fd, char* buf, size_t len, off_t offset) {
  size_t got = 0;
  while (got < len) {
    const ssize_t n = ::pread(fd, buf + got, len - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Where the text ends: the file's size less a run of Ctrl-Z at its end. -1 on a read error.
off_t TextEnd(int fd, off_t size) {
  char block[4096];
  off_t end = size;
  while (end > 0) {
    const off_t from = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
    const size_t len = static_cast<size_t>(end - from);
    if (ReadAt(fd, block, len, from) != static_cast<ssize_t>(len)) return -1;
    size_t k = len;
    while (k > 0 && block[k - 1] == CtrlZ) --k;
    if (k > 0) return from + static_cast<off_t>(k);
    end = from;
  }
  return 0;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool HasLineIgnoringCase(const std::string& path, std::string_view word, int& error,
                         size_t chunk) {
  return HasLineIgnoringCase(path, {word}, error, chunk);
}

bool HasLineIgnoringCase(const std::string& path, std::initializer_list<std::string_view> words,
                         int& error, size_t chunk) {
  error = 0;
  const Descriptor file(OpenRegularFile(path));
  const int fd = file.Get();
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  const off_t end = TextEnd(fd, st.st_size);
  if (end < 0) {
    error = errno;
    return false;
  }
  size_t w = 0;  // the longest word
  for (const std::string_view word : words) w = std::max(w, word.size());
  // The text is read a chunk at a time; the last bytes of one, too few to be told a line
  // of a word or not, are kept in front of the next.
  // A file smaller than a chunk is read whole into a buffer of its size: a chunk's worth
  // of fresh pages costs more than the look through a short message.
  std::vector<char> buf(std::min(chunk, static_cast<size_t>(end)) + w + 1);
  size_t have = 0;        // bytes in buf
  off_t next = 0;         // where in the file the next read starts
  bool lineStart = true;  // buf[0] starts a line
  for (;;) {
    const size_t want = std::min(buf.size() - have, static_cast<size_t>(end - next));
    const ssize_t got = ReadAt(fd, buf.data() + have, want, next);
    if (got < 0) {
      error = errno;
      return false;
    }
    have += static_cast<size_t>(got);
    next += got;
    const bool last = next >= end || got == 0;
    // Where a word starts at p, the byte after it (or the end of the text) decides.
    const size_t decided = last ? have : have > w ? have - w : 0;
    for (const std::string_view word : words) {
      const size_t n = word.size();
      for (size_t p = 0; p < decided;) {
        const void* hit = std::memchr(buf.data() + p, word[0], decided - p);
        if (!hit) break;
        p = static_cast<size_t>(static_cast<const char*>(hit) - buf.data());
        const bool starts = p == 0 ? lineStart : IsLineEnd(buf[p - 1]);
        if (starts && p + n <= have && SameIgnoringCase(buf.data() + p, word) &&
            (p + n == have ? last : IsLineEnd(buf[p + n])))
          return true;
        ++p;
      }
    }
    if (last) return false;
    if (decided == 0) continue;  // a short read: too little yet to decide anything
    lineStart = IsLineEnd(buf[decided - 1]);
    std::memmove(buf.data(), buf.data() + decided, have - decided);
    have -= decided;
  }
}

}  // namespace wx
