#include "platform/late_close.h"

#include <unistd.h>

#include <array>

namespace wx::late_close {

namespace {
// An operation hands over at most a message and PGP's output; a few more are room for
// several operations between two waits for a key.
std::array<int, 8> g_fds = {-1, -1, -1, -1, -1, -1, -1, -1};
size_t g_count = 0;
}  // namespace

void Hold(int fd) {
  if (fd < 0) return;
  if (g_count == g_fds.size()) {
    ::close(g_fds[0]);
    for (size_t i = 1; i < g_count; ++i) g_fds[i - 1] = g_fds[i];
    --g_count;
  }
  g_fds[g_count++] = fd;
}

void CloseHeld() {
  for (size_t i = 0; i < g_count; ++i) {
    ::close(g_fds[i]);
    g_fds[i] = -1;
  }
  g_count = 0;
}

int Held() {
  return static_cast<int>(g_count);
}

}  // namespace wx::late_close
