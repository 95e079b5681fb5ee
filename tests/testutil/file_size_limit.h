// A full disk for the tests: files may not grow beyond a few bytes while a piece of code
// runs, and the failing write gets EFBIG instead of the SIGXFSZ that would end the test.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace wx::testutil {

// The limit and the ignored signal last as long as the object; both are put back after.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction old_action_ {};
  rlimit saved_{};
};

// f() under a FileSizeLimit of `bytes`; what f returns.
template <typename F>
auto WithFileSizeLimit(rlim_t bytes, F f) {
  const FileSizeLimit limit(bytes);
  return f();
}

}  // namespace wx::testutil
