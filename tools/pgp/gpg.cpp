/*
 * Turns a GpgRun into a full gpg1 command line and hands it to RunChild. Fixed options come first,
 * then those for trust, channels and prompting, and the caller's own arguments last.
 */
#include "gpg.h"

#include <charconv>

namespace wx::pgp {
namespace {

// N of a ring named /proc/self/fd/N, else -1.
int DescriptorOf(const std::string& ring) {
  const std::string_view prefix = "/proc/self/fd/";
  if (!ring.starts_with(prefix)) return -1;
  int fd = -1;
  const char* end = ring.data() + ring.size();
  // "/proc/self/fd/12" gives 12; with "12x" parsing stops before the x, so at is not end and the
  // result is -1.
  auto [at, error] = std::from_chars(ring.data() + prefix.size(), end, fd);
  return error == std::errc() && at == end ? fd : -1;
}

}  // namespace

GpgResult Gpg::Run(const GpgRun& run) {
  ChildRun child;
  child.Name = "gpg1";
  child.Verbose = verbose_;
  child.Interactive = run.Interactive;
  child.Passphrase = run.Passphrase;
  child.CommandChannel = static_cast<bool>(run.Converse);
  child.Converse = run.Converse;
  child.MissingCode = OutOfMemory;
  child.MissingText = "Cannot run gpg1: install the Debian package gnupg1.";
  child.Args = {"gpg1",
                "--homedir",
                home_,
                "--no-options",
                "--no-default-keyring",
                "--keyring",
                run.Pubring,
                "--secret-keyring",
                run.Secring,
                "--trustdb-name",
                home_ + "/trustdb.gpg",
                "--no-permission-warning",
                "--lock-never",
                "--no-greeting",
                "--no-use-agent",
                "--keyserver-options",
                "no-auto-key-retrieve",
                "--no-auto-key-locate",
                "--allow-weak-digest-algos",
                "--allow-non-selfsigned-uid",
                "--status-fd",
                std::to_string(ChildStatusFd)};
  for (const std::string* ring : {&run.Pubring, &run.Secring}) {
    // Gpg1Engine opens its ring descriptors close-on-exec, so a ring named by number must be
    // listed here for gpg1 to reach it.
    if (int fd = DescriptorOf(*ring); fd >= 0) child.Inherited.push_back(fd);
  }
  child.Args.insert(child.Args.end(), trustArgs_.begin(), trustArgs_.end());
  // The pointer is tested, not the text: RunWithPassPhrase passes an empty Secret when it has none
  // yet, and the channel is still set up.
  if (run.Passphrase) {
    child.Args.insert(child.Args.end(), {"--passphrase-fd", std::to_string(ChildPassphraseFd)});
  }
  if (run.Converse) {
    child.Args.insert(child.Args.end(), {"--command-fd", std::to_string(ChildCommandFd)});
  }
  // In batch mode gpg1 asks for no pass phrase on the command channel, so a conversation
  // runs without it (and still without the terminal).
  if (!run.Interactive && !run.Converse) child.Args.push_back("--batch");
  if (!run.Interactive) child.Args.insert(child.Args.end(), {"--no-tty", "--yes"});
  // Last, because these hold the command and its operands, and because a later option overrides an
  // earlier one: EncryptFile's "--trust-model always" replaces the "direct" of trustArgs_.
  child.Args.insert(child.Args.end(), run.Args.begin(), run.Args.end());
  return RunChild(child);
}

}  // namespace wx::pgp
