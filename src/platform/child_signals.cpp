#include "platform/child_signals.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace wx {
namespace {

// The kernel's own form of sigaction; all zero is the default handler, no flags, no mask.
struct KernelSigaction {
  uintptr_t Handler = 0;
  unsigned long Flags = 0;
  uintptr_t Restorer = 0;
  uint64_t Mask = 0;
};

}  // namespace

void CleanSignalsForExec() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    // The C library keeps two signals to itself and will not set them; a parent started
    // through posix_spawn (a make, for one) may have them ignored, so the kernel is told.
    if (signal(sig, SIG_DFL) == SIG_ERR) {
      const KernelSigaction byDefault;
      syscall(SYS_rt_sigaction, sig, &byDefault, nullptr, sizeof byDefault.Mask);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace wx
