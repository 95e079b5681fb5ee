// Runs gpg1 in a private scratch home: LC_ALL=C, no agent, no key server, machine-readable
// status on a pipe, the pass phrase on another pipe.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "secret.h"

namespace wx::pgp {

struct GpgResult {
  int ExitCode = 0;
  std::vector<std::string> Status;  // "[GNUPG:] " lines without that prefix
  std::string Err;                  // what gpg1 wrote on stderr (not in interactive runs)
  std::string Out;                  // and on stdout

  bool Has(const std::string& keyword) const;
  // The words after keyword on its first status line, or nullopt.
  std::optional<std::string> Arg(const std::string& keyword) const;
};

// An answer on gpg1's command channel: a plain line, or a pass phrase written straight from
// its locked memory.
struct Answer {
  Answer(std::string line) : Text(std::move(line)) {}            // NOLINT: converts
  Answer(const char* line) : Text(line) {}                       // NOLINT: converts
  Answer(const Secret& passPhrase) : PassPhrase(&passPhrase) {}  // NOLINT: converts
  std::string Text;
  const Secret* PassPhrase = nullptr;
};

// Writes bytes and a line end to fd in one writev: a pass phrase is never copied into a
// buffer to get its line end.
void WriteLine(int fd, std::string_view bytes);

struct GpgRun {
  std::vector<std::string> Args;
  std::string Pubring;  // keyrings for this run (usually copies in the scratch home)
  std::string Secring;
  const Secret* Passphrase = nullptr;  // given on --passphrase-fd when set
  // Sees every status line (without the prefix) and answers gpg1's questions (GET_LINE,
  // GET_BOOL, GET_HIDDEN) through --command-fd; nullopt to a question ends the
  // conversation, and gpg1 gives up. Answers to other lines are ignored.
  std::function<std::optional<Answer>(const std::string&)> Converse;
  bool Interactive = false;  // gpg1 talks to the user on the terminal itself
};

class Gpg {
 public:
  explicit Gpg(int verbose);
  ~Gpg();
  Gpg(const Gpg&) = delete;
  Gpg& operator=(const Gpg&) = delete;

  const std::string& Home() const { return home_; }
  std::string Scratch(const std::string& name) const { return home_ + "/" + name; }
  GpgResult Run(const GpgRun& run);

 private:
  std::string home_;
  int verbose_;
};

}  // namespace wx::pgp
