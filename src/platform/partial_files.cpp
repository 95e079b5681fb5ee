#include "platform/partial_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace wx::partial_files {

namespace {

constexpr int kSlots = 8;

// A slot is written while not in use and published by the release store, so the handler
// sees a whole path or none.
struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> live{false};
  char path[PATH_MAX];
};
Slot g_slots[kSlots];

}  // namespace

int Remember(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!g_slots[i].used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].live.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].live.store(false, std::memory_order_release);
  g_slots[slot].used.store(false, std::memory_order_release);
}

void RemoveNow() {
  for (Slot& s : g_slots)
    if (s.live.exchange(false, std::memory_order_acquire)) ::unlink(s.path);
}

}  // namespace wx::partial_files
