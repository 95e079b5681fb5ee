#include "gpg2_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "exit_codes.h"
#include "terminal_io.h"
#include "openpgp/keybox.h"
#include "support/run_time_error.h"

namespace wx::pgp {

bool IsKeybox(const std::string& path) { return IsKeyboxFile(path); }

std::optional<size_t> KeyboxDamage(const std::string& path) {
  KeyboxRead read;
  return KeyboxDamage(path, read);
}

std::optional<size_t> KeyboxDamage(const std::string& path, KeyboxRead& read) {
  try {
    if (!read.File.Open(path)) return 0;
    read.Scan = ScanKeybox(read.File);
    if (!read.Scan.Damaged) return std::nullopt;
    return static_cast<size_t>(read.Scan.DamagedAt);
  } catch (const RunTimeError&) {
    return 0;  // a read error: as unreadable as a keybox that does not open
  }
}

int StatusErrorCode(const GpgResult& r) {
  for (const std::string& s : r.Status) {
    if (!s.starts_with("FAILURE ") && !s.starts_with("ERROR ")) continue;
    size_t blank = s.rfind(' ');
    unsigned long code = std::strtoul(s.c_str() + blank + 1, nullptr, 10);
    // The low 16 bits hold the code and higher ones its source: 67108922 & 0xFFFF is 58. A line
    // whose code is 0 is passed over.
    if (code & 0xFFFF) return static_cast<int>(code & 0xFFFF);
  }
  return 0;
}

Gnupg2::Gnupg2(std::string home, std::string keybox, int verbose)
    : home_(std::move(home)), keybox_(std::move(keybox)), verbose_(verbose) {}

GpgResult Gnupg2::Run(std::vector<std::string> extra, const Converser& converse, bool batch,
                      bool finish) {
  ChildRun child;
  child.FinishOnInterrupt = finish;
  child.Name = "gpg";
  child.Verbose = verbose_;
  child.CommandChannel = true;
  child.Converse = converse;
  child.MissingCode = Gnupg2Missing;
  child.MissingText = "Cannot run gpg (GnuPG 2), which the keybox '" + keybox_ +
                      "' needs: install the Debian package gnupg.";
  child.Args = {
      "gpg", "--homedir", home_, "--no-options", "--no-default-keyring", "--keyring", keybox_,
      // Validity from the home's own trustdb, whatever gpg.conf says.
      "--trust-model", "pgp", "--no-greeting", "--keyserver-options", "no-auto-key-retrieve",
      "--no-auto-key-locate", "--no-tty", "--yes", "--status-fd", std::to_string(ChildStatusFd),
      "--command-fd", std::to_string(ChildCommandFd)};
  // The pass phrase through our own prompt; where the agent refuses that, its own pinentry.
  if (loopback_) child.Args.insert(child.Args.end(), {"--pinentry-mode", "loopback"});
  // A read-only home: its trustdb is taken as it stands (gpg would fail to update it).
  if (access(home_.c_str(), W_OK) != 0) child.Args.push_back("--no-auto-check-trustdb");
  // Without --batch gpg asks its questions (a key that is not valid among them) on the
  // command channel, where the converser answers them.
  if (batch) child.Args.push_back("--batch");
  child.Args.insert(child.Args.end(), always_.begin(), always_.end());
  child.Args.insert(child.Args.end(), extra.begin(), extra.end());
  // Where gpg-agent refuses loopback (no-allow-loopback-pinentry), its own pinentry asks
  // instead: on our terminal, which gpg can only name through GPG_TTY (its stdin is
  // /dev/null).
  if (!std::getenv("GPG_TTY")) {
    for (int fd : {0, 1, 2}) {
      if (const char* tty = isatty(fd) ? ttyname(fd) : nullptr) {
        child.ExtraEnv.push_back(std::string("GPG_TTY=") + tty);
        break;
      }
    }
  }
  GpgResult r = RunChild(child);
  if (r.Has("ERROR set_pinentry_mode")) {
    // From now on gpg goes to the agent's pinentry without asking for loopback (asking
    // alone makes every run end in error). A listing, which changes nothing, runs again.
    loopback_ = false;
    bool listing = std::find(extra.begin(), extra.end(), "--with-colons") != extra.end();
    if (listing && r.ExitCode != 0) return Run(extra, converse, batch, finish);
  }
  if (!loopback_ && r.ExitCode != 0 && !r.Has("GOOD_PASSPHRASE") &&
      (r.Has("PINENTRY_LAUNCHED") || r.Has("ERROR set_pinentry_mode"))) {
    bool asked = r.Has("PINENTRY_LAUNCHED");
    throw PgpFailure{EngineFailed,
                     "gpg-agent of '" + home_ +
                         "' does not take pass phrases from wendax-pgp (its gpg-agent.conf says "
                         "no-allow-loopback-pinentry), and " +
                         (asked ? std::string("its own pinentry did not give one")
                                : std::string("no pinentry of its own could ask here")) +
                         ". Put the line allow-loopback-pinentry in '" + home_ +
                         "/gpg-agent.conf' and run: gpgconf --homedir '" + home_ +
                         "' --kill gpg-agent"};
  }
  return r;
}

}  // namespace wx::pgp
