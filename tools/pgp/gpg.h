// Runs gpg1 in a private scratch home: LC_ALL=C, no agent, no key server, machine-readable
// status on a pipe, the pass phrase on another pipe, answers on the command channel.
#pragma once

#include <string>
#include <vector>

#include "child_runner.h"

namespace wx::pgp {

struct GpgRun {
  std::vector<std::string> Args;
  // Keyrings for this run (usually copies in the scratch home); one named
  // /proc/self/fd/N is a descriptor of ours that gpg1 inherits.
  std::string Pubring;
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
  GpgResult Run(const GpgRun& run);

 private:
  std::string home_;
  int verbose_;
  // gpg1's own validity is never asked for (Gpg1Engine judges keys by the rings' trust
  // packets); the direct model keeps it from checking a trustdb and rewriting the copies.
  std::vector<std::string> trustArgs_ = {"--trust-model", "direct", "--no-auto-check-trustdb"};
};

}  // namespace wx::pgp
