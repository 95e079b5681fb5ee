#include "platform/partial_files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace wx::partial_files {

namespace {

constexpr int kSlots = 16;

// A slot is written while not in use and published by the release store, so the handler
// sees a whole path or none.
struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> live{false};
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
  char path[PATH_MAX];
};
Slot g_slots[kSlots];

int Take(const std::string& path, bool identified, dev_t device, ino_t inode) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!g_slots[i].used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].identified = identified;
    g_slots[i].device = device;
    g_slots[i].inode = inode;
    g_slots[i].live.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

int Remember(const std::string& path) {
  return Take(path, false, 0, 0);
}

int Remember(const std::string& path, dev_t device, ino_t inode) {
  return Take(path, true, device, inode);
}

void Forget(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].live.store(false, std::memory_order_release);
  g_slots[slot].used.store(false, std::memory_order_release);
}

void RemoveNow() {
  for (Slot& s : g_slots) {
    if (!s.live.exchange(false, std::memory_order_acquire)) continue;
    if (s.identified) {
      struct stat st;
      if (lstat(s.path, &st) != 0 || st.st_dev != s.device || st.st_ino != s.inode) continue;
    }
    unlink(s.path);
  }
}

}  // namespace wx::partial_files
