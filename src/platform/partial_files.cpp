/*
 * Keeps a fixed table of paths that a signal handler can walk and unlink without allocating or
 * locking. Take claims a free slot, fills it and only then marks it live; RemoveNow acts on live
 * slots alone, and Forget frees them. HoldEndSignals covers the gap between making a file and
 * registering it.
 */
#include "platform/partial_files.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace wx::partial_files {

namespace {

constexpr int SlotCount = 16;

// A slot is written while not in use and published by the release store, so the handler
// sees a whole path or none.
struct Slot {
  std::atomic<bool> Used{false};
  std::atomic<bool> Live{false};
  bool Identified = false;
  // Set for lock files, which RemoveNow leaves for its second pass.
  bool Last = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  char Path[PATH_MAX];
};
Slot g_slots[SlotCount];

int Take(const std::string& path, bool identified, dev_t device, ino_t inode, bool last = false) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    bool expected = false;
    // Claims the slot in one step, so that two callers cannot fill the same one.
    if (!g_slots[i].Used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(g_slots[i].Path, path.c_str(), path.size() + 1);
    g_slots[i].Identified = identified;
    g_slots[i].Last = last;
    g_slots[i].Device = device;
    g_slots[i].Inode = inode;
    g_slots[i].Live.store(true, std::memory_order_release);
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

int RememberLock(const std::string& path, dev_t device, ino_t inode) {
  return Take(path, true, device, inode, true);
}

void Forget(int slot) {
  if (slot < 0 || slot >= SlotCount) return;
  // Live is cleared first: once Used is clear, Take may overwrite Path.
  g_slots[slot].Live.store(false, std::memory_order_release);
  g_slots[slot].Used.store(false, std::memory_order_release);
}

void RemoveNow() {
  for (const bool locks : {false, true}) {
    for (Slot& s : g_slots) {
      if (!s.Live.load(std::memory_order_acquire) || s.Last != locks) continue;
      // Used stays set until Forget, so the number the owner still holds is not given to another
      // path.
      if (!s.Live.exchange(false, std::memory_order_acquire)) continue;
      if (s.Identified) {
        struct stat st;
        // lstat looks at the name itself, not at what a symbolic link there points to.
        if (lstat(s.Path, &st) != 0 || st.st_dev != s.Device || st.st_ino != s.Inode) continue;
      }
      unlink(s.Path);
    }
  }
}

HoldEndSignals::HoldEndSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &old_);
}

HoldEndSignals::~HoldEndSignals() {
  // Restores the earlier mask rather than unblocking, so an inner holder leaves the outer one's
  // signals blocked.
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace wx::partial_files
