#include "platform/partial_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace wx::partial_files {

namespace {

constexpr int Slots = 8;

// A slot is written while not in use and published by the release store, so the handler
// sees a whole path or none.
struct Slot {
  std::atomic<bool> Used{false};
  std::atomic<bool> Live{false};
  char Path[PATH_MAX];
};
Slot g_slots[Slots];

}  // namespace

int Remember(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < Slots; ++i) {
    bool expected = false;
    if (!g_slots[i].Used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_slots[i].Path, path.c_str(), path.size() + 1);
    g_slots[i].Live.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot < 0 || slot >= Slots) return;
  g_slots[slot].Live.store(false, std::memory_order_release);
  g_slots[slot].Used.store(false, std::memory_order_release);
}

void RemoveNow() {
  for (Slot& s : g_slots)
    if (s.Live.exchange(false, std::memory_order_acquire)) ::unlink(s.Path);
}

}  // namespace wx::partial_files
