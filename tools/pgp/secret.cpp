#include "secret.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <utility>

namespace wx::pgp {
namespace {

// A page is more than any pass phrase needs and is what mlock locks anyway.
constexpr size_t PageBytes = 4096;
static_assert(Secret::MaxLength < PageBytes);

int g_held = 0;
int g_savedDumpable = 1;
rlimit g_savedCore{};
bool g_warned = false;

void Hold() {
  if (g_held++ > 0) return;
  g_savedDumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  if (getrlimit(RLIMIT_CORE, &g_savedCore) == 0) {
    rlimit none = g_savedCore;
    none.rlim_cur = 0;  // the hard limit stays, so the soft one can be put back
    setrlimit(RLIMIT_CORE, &none);
  }
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void Release() {
  if (--g_held > 0) return;
  setrlimit(RLIMIT_CORE, &g_savedCore);
  prctl(PR_SET_DUMPABLE, g_savedDumpable > 0 ? 1 : 0, 0, 0, 0);
}

}  // namespace

void WipeBytes(void* data, size_t size) {
  if (data && size) explicit_bzero(data, size);
}

bool HoldsSecret() {
  return g_held > 0;
}

Secret::Secret(Secret&& other) noexcept
    : page_(std::exchange(other.page_, nullptr)), length_(std::exchange(other.length_, 0)) {}

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    Wipe();
    page_ = std::exchange(other.page_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

void Secret::Reserve() {
  if (page_) return;
  // Not dumpable before the page can hold anything.
  Hold();
  // MAP_LOCKED as well as mlock: the sanitizers make mlock a no-op, not mmap's flag; mlock
  // is what tells whether the lock took.
  void* p = mmap(nullptr, PageBytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_LOCKED, -1, 0);
  if (p == MAP_FAILED) {
    Release();
    throw std::bad_alloc();
  }
  madvise(p, PageBytes, MADV_DONTDUMP);
  madvise(p, PageBytes, MADV_DONTFORK);
  if (mlock(p, PageBytes) != 0 && !g_warned) {
    g_warned = true;
    std::cerr << "wendax-pgp: warning: the pass phrase memory cannot be locked ("
              << std::strerror(errno) << "); it may be written to swap.\n";
  }
  page_ = static_cast<char*>(p);
}

void Secret::Assign(std::string_view text) {
  Reserve();
  length_ = std::min(text.size(), MaxLength);
  std::memcpy(page_, text.data(), length_);
}

bool Secret::Append(char ch) {
  Reserve();
  if (length_ >= MaxLength) return false;
  page_[length_++] = ch;
  return true;
}

void Secret::Wipe() {
  if (!page_) return;
  explicit_bzero(page_, PageBytes);
  munlock(page_, PageBytes);
  munmap(page_, PageBytes);
  page_ = nullptr;
  length_ = 0;
  Release();
}

}  // namespace wx::pgp
