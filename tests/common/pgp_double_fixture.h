// A screen-test fixture (Base) for the routines that run the PGP test double on the pty:
// the double's script, and a working folder that is the current directory while the test
// runs, as PGP runs and writes there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "doubles/pgp_double_script.h"

namespace wx::test {

template <typename Base>
class PgpDoubleFixture : public Base {
 protected:
  // Links the double as pgpDir/pgp and makes cwd_ the current directory (until TearDown).
  void EnterPgpDoubleRun(const std::string& pgpDir) {
    ASSERT_EQ(::symlink(PgpDoublePath().c_str(), (pgpDir + "/pgp").c_str()), 0);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.Path());
  }
  void TearDown() override {
    if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_);
    Base::TearDown();
  }

  ScopedTempDir cwd_, script_dir_;
  PgpDoubleScript script_{script_dir_.Path()};
  std::filesystem::path old_cwd_;
};

}  // namespace wx::test
