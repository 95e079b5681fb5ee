// The fixture of the end-to-end tests that run the real program in tmux on a fresh copy
// of the demo: skipped where tmux is missing, and the session started by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/demo_environment.h"
#include "harness/tmux_session.h"

namespace wx::test {

class DemoInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(demo_.Ok());
  }
  // The program on `args` (e.g. "NETMAIL.MSG FORCEMENU") in a new session.
  void Start(const std::string& args) {
    tmux_ = std::make_unique<TmuxSession>(demo_.Command(args));
  }

  DemoEnvironment demo_;
  std::unique_ptr<TmuxSession> tmux_;
};

}  // namespace wx::test
