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
  // modern: also Demo Modern's GnuPG 2 home (run/gnupg, PGPPATH run/modern), whose
  // agent is ended when the environment goes.
  explicit DemoEnvironment(bool modern = false) : modern_(modern) {
    const std::string cmd = "python3 " + std::string(WX_SOURCE_DIR) + "/demo/build_demo.py --pgp " +
                            WX_WENDAX_PGP + " --out " + dir_.Path() + "/run" +
                            (modern ? " --modern" : "") + " > /dev/null 2>&1";
    ok_ = std::system(cmd.c_str()) == 0;
  }
  ~DemoEnvironment() {
    if (!modern_) return;
    const std::string kill = "gpgconf --homedir " + Dir() + "/gnupg --kill all > /dev/null 2>&1";
    (void)!std::system(kill.c_str());
  }
  DemoEnvironment(const DemoEnvironment&) = delete;
  DemoEnvironment& operator=(const DemoEnvironment&) = delete;
  bool Ok() const { return ok_; }
  std::string Dir() const { return dir_.Path() + "/run"; }
  // The shell command for tmux; the shell stays so the screen can be read afterwards.
  // pgpdir: the PGPPATH in the run directory ("modern" for Demo Modern). The exit status
  // goes on a line of its own with autowrap on: a run killed outright leaves the terminal
  // as it was drawing (autowrap off, the cursor anywhere), where it would overwrite cells.
  std::string Command(const std::string& args, const std::string& pgpdir = "pgp") const {
    return "cd " + Dir() + " && WENDAX_HOME=" + Dir() + " PGPPATH=" + Dir() + "/" + pgpdir +
           " " + WX_WENDAX + " " + args + "; s=$?; printf '\\033[?7h\\r\\nEXIT=%d\\n' $s; exec sh";
  }

 private:
  ScopedTempDir dir_;  // removed after the agent has ended
  bool ok_ = false;
  bool modern_ = false;
};

}  // namespace wx::test
