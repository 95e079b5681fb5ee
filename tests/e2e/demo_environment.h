// A fresh copy of the demo environment in a temporary directory (PGPPATH with keyrings,
// config.txt and the pgp link, WENDAX.CFG, sample messages), and the command line that
// starts the real program on one of its messages.
#pragma once

#include <cstdlib>
#include <string>

#include "doubles/pgp_double_script.h"

namespace wx::test {

class DemoEnvironment {
 public:
  DemoEnvironment() {
    const std::string cmd = "python3 " + std::string(WX_SOURCE_DIR) + "/demo/build_demo.py --pgp " +
                            WX_WENDAX_PGP + " --out " + dir_.Path() + "/run > /dev/null 2>&1";
    ok_ = std::system(cmd.c_str()) == 0;
  }
  bool Ok() const { return ok_; }
  std::string Dir() const { return dir_.Path() + "/run"; }
  // The shell command for tmux; the shell stays so the screen can be read afterwards.
  std::string Command(const std::string& args) const {
    return "cd " + Dir() + " && WENDAX_HOME=" + Dir() + " PGPPATH=" + Dir() + "/pgp " +
           WX_WENDAX + " " + args + "; echo EXIT=$?; exec sh";
  }

 private:
  ScopedTempDir dir_;
  bool ok_ = false;
};

}  // namespace wx::test
