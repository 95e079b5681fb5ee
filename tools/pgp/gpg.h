// Runs gpg1 in a private scratch home: LC_ALL=C, no agent, no key server, machine-readable
// status on a pipe, the pass phrase on another pipe, answers on the command channel.
#pragma once

#include <string>
#include <vector>

#include "child_runner.h"

namespace wx::pgp {

struct GpgRun {
  std::vector<std::string> Args;
  std::string Pubring;  // keyrings for this run (usually copies in the scratch home)
  std::string Secring;
  const Secret* Passphrase = nullptr;  // given on --passphrase-fd when set
  Converser Converse;                  // answers on --command-fd when set
  bool Interactive = false;            // gpg1 talks to the user on the terminal itself
};

class Gpg {
 public:
  // home: the scratch directory, which gpg1 takes for its home.
  Gpg(std::string home, int verbose) : home_(std::move(home)), verbose_(verbose) {}

  const std::string& Home() const { return home_; }
  std::string Scratch(const std::string& name) const { return home_ + "/" + name; }
  // Trust facts gpg1 is given on every run (--trusted-key, an owner-trust file): see
  // Gpg1Engine.
  void SetTrustArgs(std::vector<std::string> args) { trustArgs_ = std::move(args); }
  GpgResult Run(const GpgRun& run);

 private:
  std::string home_;
  int verbose_;
  std::vector<std::string> trustArgs_ = {"--trust-model", "always", "--no-auto-check-trustdb"};
};

}  // namespace wx::pgp
