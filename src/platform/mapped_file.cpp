#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace wx {

namespace {

// The mappings alive, for the handler: where each begins and ends, and whether a page of
// it was gone. A slot is taken by storing its end last and freed by clearing its begin
// first, so that the handler never sees half of one.
constexpr int Slots = 16;
struct Slot {
  std::atomic<uintptr_t> Begin{0}, End{0};
  std::atomic<bool> Damaged{false};
};
Slot g_slots[Slots];
struct sigaction g_before {};

void OnBusError(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Slot& s : g_slots) {
    const uintptr_t begin = s.Begin.load(), end = s.End.load();
    if (begin == 0 || at < begin || at >= end) continue;
    // The file ends before this page now: it and the pages after it read as zeros (a
    // fixed anonymous mapping over them), and the read that faulted is made again.
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = at & ~(page - 1);
    const int saved = errno;
    void* p = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                     MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    errno = saved;
    if (p == MAP_FAILED) break;  // nothing to read instead: the handler before decides
    s.Damaged.store(true);
    return;
  }
  if (g_before.sa_flags & SA_SIGINFO) {
    g_before.sa_sigaction(sig, info, context);
    return;
  }
  if (g_before.sa_handler == SIG_DFL || g_before.sa_handler == SIG_IGN) {
    // The fault comes again on return, and ends the run as it would have.
    signal(sig, SIG_DFL);
    return;
  }
  g_before.sa_handler(sig);
}

// Puts the handler in place unless it is there: a handler set since (the terminal's,
// which restores the screen before a crash) is kept as the one a foreign fault goes to.
void Install() {
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) != 0) return;
  if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnBusError) return;
  g_before = now;
  struct sigaction sa {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGBUS, &sa, nullptr);
}

}  // namespace

bool MappedFile::Map(int fd, size_t size) {
  Unmap();
  int slot = -1;
  for (int i = 0; i < Slots && slot < 0; ++i)
    if (g_slots[i].End.load() == 0) slot = i;
  if (slot < 0 || size == 0) {
    errno = slot < 0 ? EMFILE : EINVAL;
    return false;
  }
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return false;
  Install();
  Slot& s = g_slots[slot];
  s.Damaged.store(false);
  s.Begin.store(reinterpret_cast<uintptr_t>(p));
  s.End.store(reinterpret_cast<uintptr_t>(p) + size);
  data_ = static_cast<char*>(p);
  size_ = size;
  slot_ = slot;
  return true;
}

void MappedFile::Unmap() {
  if (!data_) return;
  Slot& s = g_slots[slot_];
  s.Begin.store(0);
  ::munmap(data_, size_);
  s.End.store(0);
  data_ = nullptr;
  size_ = 0;
  slot_ = -1;
}

bool MappedFile::Damaged() const {
  return data_ && g_slots[slot_].Damaged.load();
}

size_t MappedFile::Release(size_t from, size_t to) const {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  from = (from + page - 1) & ~(page - 1);
  to = std::min(to, size_) & ~(page - 1);
  if (!data_ || from >= to) return std::max(from, to);
  (void)::madvise(data_ + from, to - from, MADV_DONTNEED);
  return to;
}

}  // namespace wx
